/*
 * Builds the message window from a panel sprite and a text view inset by the margins, and runs its
 * opening and closing effects. Start records the panel's rest level, shows the effect's first
 * frame and attaches a task. Each run of that task calls Step until the effect ends, and Finish
 * then restores the panel and shows the view or hides the window. StopAnimation completes and
 * frees the task.
 */
#include "dxdraw/DxMessWindow.h"

#include "act/ActTask.h"
#include "act/Wait.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace velmor::TextScript {

namespace blend = DxDraw::blend;

DxMessWindow::DxMessWindow(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top,
                           int32_t bottom, bool antialias)
    : m_margins{left, top, right, bottom} {
    m_pPanel = AddChild(std::make_unique<DxDraw::DxSurfaceSprite32>(width, height));
    m_pPanel->Fill(nullptr, 0, 255);
    m_pPanel->Params().flags = blend::kOpacity;
    m_pPanel->Params().level = kPanelLevel;
    // E.g. a 640×160 panel with margins 16, 16, 12, 12 gives a 608×136 view at (16, 12).
    m_pView = AddChild(std::make_unique<DxMessView2>(width - left - right, height - top - bottom));
    m_pView->SetPosition(left, top);
    m_pView->SetCursor(0, 0);
    if (antialias) {
        m_pView->SetTextFlags(m_pView->GetTextFlags() | DxDraw::text::kAntialias);
    }
}

DxMessWindow::~DxMessWindow() {
    // The animation is dropped where it stands: the views go with the window.
    if (ActTask* task = std::exchange(m_pTask, nullptr)) {
        if (task->callback == &DxMessWindow::TaskCallback && task->data == this) {
            FreeAct(task);
        }
    }
}

bool DxMessWindow::Resize(int32_t width, int32_t height) {
    const int32_t viewWidth = width - m_margins.left - m_margins.right;
    const int32_t viewHeight = height - m_margins.top - m_margins.bottom;
    // Checked before anything changes, so this false result leaves the window as it was.
    if (viewWidth < 1 || viewHeight < 1) {
        return false;
    }
    // Finish puts the panel back whole at (0, 0) before its surface is remade.
    StopAnimation();
    auto& panel = static_cast<DxDraw::DxSurface32&>(*m_pPanel);
    if (!panel.Create(width, height)) {
        return false;
    }
    m_pPanel->Fill(nullptr, 0, 255);
    m_pPanel->SetCell(nullptr);
    m_pPanel->MarkDirty(nullptr);
    m_pPanel->Invalidate(DxDraw::change::kShown | DxDraw::change::kContent);
    return m_pView->Resize(viewWidth, viewHeight);
}

void DxMessWindow::OpenAnimated() {
    Start(true);
}

void DxMessWindow::CloseAnimated() {
    Start(false);
}

void DxMessWindow::CloseAndWait() {
    CloseAnimated();
    while (IsAnimating()) {
        const uint64_t steps = m_steps;
        WaitFrames(1, 0);
        // A frame step that runs no task levels still lets the closing go on.
        if (m_steps == steps && IsAnimating()) {
            // m_steps rises only in Step, so an unchanged count means the task did not run.
            RunAct(m_pTask);
        }
    }
    StopAnimation();
}

void DxMessWindow::Start(bool opening) {
    StopAnimation();
    // Hidden in both directions; only the end of an opening shows it again.
    m_pView->Hide();
    if (opening) {
        Show();
    }
    m_animation = Animation{};
    m_animation.opening = opening;
    // Kept before a fade zeroes it, so Finish can restore it.
    m_animation.level = m_pPanel->Params().level;
    const bool horizontal = m_nEffect == kEffectHorizontal;
    const int32_t size = horizontal ? m_pPanel->GetWidth() : std::abs(m_pPanel->GetHeight());
    switch (m_nEffect) {
    case kEffectFade:
        if (opening) {
            m_pPanel->Params().level = 0;
            m_pPanel->Invalidate(DxDraw::change::kShown);
        }
        break;
    case kEffectHorizontal:
    case kEffectVertical:
        // One column (or row) in the middle of an odd size, two of an even one.
        m_animation.first = opening ? (size - 1) / 2 : 0;
        m_animation.end = opening ? size / 2 + 1 : size;
        ShowPanelPart(m_animation.first, m_animation.end);
        break;
    default:
        // No task is made: the window is shown or hidden at once.
        Finish(); // no effect: at once
        return;
    }
    m_animation.done = false;
    m_pTask = MakeAct(&DxMessWindow::TaskCallback, this);
    AttachAct(DxMessView2::kTaskLevel, m_pTask);
}

void DxMessWindow::Step() {
    ++m_steps;
    Animation& a = m_animation;
    bool done = false;
    if (m_nEffect == kEffectFade) {
        int16_t& level = m_pPanel->Params().level;
        // E.g. fading in from 0 to 128 takes 64 frames.
        level = a.opening ? std::min<int16_t>(a.level, int16_t(level + kFadeStep))
                          : std::max<int16_t>(0, int16_t(level - kFadeStep));
        m_pPanel->Invalidate(DxDraw::change::kShown);
        done = level == (a.opening ? a.level : 0);
    } else {
        const int32_t size =
            m_nEffect == kEffectHorizontal ? m_pPanel->GetWidth() : std::abs(m_pPanel->GetHeight());
        if (a.opening) {
            // E.g. size 100 opens [49, 51), then [41, 59), and so on, and is whole after seven
            // steps.
            a.first = std::max(0, a.first - kWipeStep);
            a.end = std::min(size, a.end + kWipeStep);
            done = a.first == 0 && a.end == size;
        } else {
            // E.g. size 100 shrinks to [48, 52) after six steps, and the seventh gives [56, 44),
            // which ends it.
            a.first += kWipeStep;
            a.end -= kWipeStep;
            done = a.first >= a.end;
        }
        // Not drawn once done: Finish restores the whole panel, and a crossed range has no width.
        if (!done) {
            ShowPanelPart(a.first, a.end);
        }
    }
    if (done) {
        Finish();
    }
}

void DxMessWindow::ShowPanelPart(int32_t first, int32_t end) {
    // The sprite moves to first so the shown columns or rows stay where they lie in the panel;
    // e.g. [41, 59) is 18 columns at x 41.
    DxDraw::SpriteCell cell = DxDraw::WholeSurfaceCell(*m_pPanel);
    if (m_nEffect == kEffectHorizontal) {
        cell.source.left = first;
        cell.source.right = end;
        cell.width = int16_t(end - first);
        m_pPanel->SetPosition(first, 0);
    } else {
        cell.source.top = first;
        cell.source.bottom = end;
        cell.height = int16_t(end - first);
        m_pPanel->SetPosition(0, first);
    }
    m_pPanel->SetCell(&cell);
}

void DxMessWindow::Finish() {
    m_animation.done = true;
    m_pPanel->Params().level = m_animation.level;
    m_pPanel->SetCell(nullptr);
    m_pPanel->SetPosition(0, 0);
    if (m_animation.opening) {
        m_pView->Show();
    } else {
        Hide();
    }
    if (m_pTask) {
        m_pTask->state = kActFinished;
    }
}

void DxMessWindow::StopAnimation() {
    // Finish runs only for an effect under way, so a call with nothing running changes no
    // visibility.
    if (m_pTask && !m_animation.done) {
        Finish();
    }
    if (ActTask* task = std::exchange(m_pTask, nullptr)) {
        if (task->callback == &DxMessWindow::TaskCallback && task->data == this) {
            FreeAct(task);
        }
    }
}

int DxMessWindow::TaskCallback(ActTask* task, int message, ActTask* other, void* data) {
    (void)other, (void)data;
    auto* window = static_cast<DxMessWindow*>(task->data);
    if (window->m_pTask != task) {
        return 0;
    }
    if (message == kActDestroy) {
        // The pool is going: the animation ends where it would have.
        if (!window->m_animation.done) {
            window->Finish();
        }
        // Dropped so neither StopAnimation nor the destructor frees this task again.
        window->m_pTask = nullptr;
    } else if (message == kActRun && !window->m_animation.done) {
        window->Step();
    }
    return 0;
}

} // namespace velmor::TextScript
