/*
 * Types text into a 32-bit sprite surface and runs the click wait that follows it. Print resets
 * the text state, opens a TextStateScope and plays a control stream; PrintText first builds that
 * stream from a string. Play joins surrogate pairs, applies style changes and passes each
 * character to DrawUnit, which keeps line-break groups together, clears on overflow, draws and
 * waits. StartWaitKey adds a cursor to the parent group and attaches a task whose runs call
 * StepWait until FinishWait; EndWaitKey frees the task, cursor and sound.
 */
#include "dxdraw/DxMessView2.h"

#include "act/ActTask.h"
#include "act/Wait.h"
#include "dxdraw/MessageEnvironment.h"
#include "dxdraw/ssGroup.h"
#include "misc/InputState.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace velmor::TextScript {

using DxDraw::TextStateScope;
namespace text = DxDraw::text;

namespace {

// The face a font is made with when none is named.
constexpr char16_t kDefaultFace[] = u"ＭＳ ゴシック";
// What ends a click wait at once: the left button, the confirm and the cancel keys.
constexpr uint32_t kWaitKeyBits = kLeftButtonBit | kConfirmBit | kCancelBit;
// The cursor animation cycles through this many cells, copied from the environment's table.
constexpr int32_t kCursorCells = 4;

bool IsHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// 0x00RRGGBB as the text state keeps colours, 0x00BBGGRR.
uint32_t SwapRedBlue(uint32_t rgb) {
    // Example: 0x00112233 becomes 0x00332211.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

void SetFlag(DxDraw::TextState& state, uint32_t flag, int32_t on) {
    state.flags = on ? (state.flags | flag) : (state.flags & ~flag);
}

} // namespace

bool MayNotBeginALine(char32_t ch) {
    // Closing brackets and quotes, commas, full stops, and question and exclamation marks; these
    // stay on the line of the character before them.
    static constexpr std::u32string_view kStops = U"、。，．,.」』）〕］｝〉》】〙〗’”！？!?";
    return kStops.find(ch) != std::u32string_view::npos;
}

// The click-wait cursor: it tells the view when its group destroys it first.
class DxMessView2::CursorSprite : public DxDraw::DxSprite {
public:
    CursorSprite(DxMessView2& owner, ComPtr<DxDraw::DxSurface32> image,
                 const DxDraw::SpriteCell& cell)
        : DxSprite(std::move(image), &cell, DxDraw::blend::kSourceAlpha), m_owner(owner) {}
    ~CursorSprite() override {
        // This happens only while it is still the view's cursor, so a newer cursor is not
        // forgotten.
        if (m_owner.m_pCursor == this) {
            m_owner.m_pCursor = nullptr;
        }
    }

private:
    DxMessView2& m_owner;
};

DxMessView2::DxMessView2(int32_t width, int32_t height) : DxSurfaceSprite32(width, height) {
    Params().flags = DxDraw::blend::kSourceAlpha;
    m_state.textRect = RECT{0, 0, width, std::abs(height)};
    m_state.flags = text::kBold | text::kShadow;
}

DxMessView2::~DxMessView2() {
    EndWaitKey();
}

bool DxMessView2::Resize(int32_t width, int32_t height) {
    if (!DxSurface32::Create(width, height)) {
        return false;
    }
    Fill(nullptr, 0, 0);
    m_state.textRect = RECT{0, 0, width, std::abs(height)};
    SetCell(nullptr);
    MarkDirty(nullptr);
    Invalidate(DxDraw::change::kShown | DxDraw::change::kContent);
    return true;
}

void DxMessView2::Clear(uint32_t rgb) {
    Fill(nullptr, rgb, 0);
}

void DxMessView2::SetCursor(int32_t x, int32_t y) {
    m_state.x = x;
    m_state.y = y;
}

POINT DxMessView2::GetCursor() const {
    return POINT{m_state.x, m_state.y};
}

SIZE DxMessView2::GetCharCell() const {
    const int32_t height = m_state.font ? m_state.font->GetHeight() : 0;
    return SIZE{height + m_state.charSpacing, height + m_state.lineSpacing};
}

void DxMessView2::SetFont(int32_t height, int32_t lineSpacing, const char16_t* face) {
    ComPtr<DxDraw::TextFont> font = DxDraw::TextFont::Create();
    font->SetFace(face ? face : kDefaultFace, height);
    m_state.charSpacing = 0;
    m_state.lineSpacing = lineSpacing;
    m_state.SetFont(std::move(font));
}

int32_t DxMessView2::GetWidth() const {
    return DxSurfaceSprite32::GetWidth();
}

int32_t DxMessView2::GetHeight() const {
    return std::abs(DxSurfaceSprite32::GetHeight());
}

int32_t DxMessView2::MeasureText(std::u16string_view text) {
    TextStateScope begun(m_state, this);
    return m_state.TextWidth(text.data(), text.size());
}

void DxMessView2::Print(const ControlEntry* stream, uint32_t rgb, int32_t waitMs,
                        CharCallback callback, void* userData) {
    // Each print starts with no event callback and a mark of 0, so GetMark reports only events of
    // this print.
    m_state.callback = nullptr;
    m_state.callbackData = nullptr;
    m_state.reserved = 0;
    m_state.mark = 0;
    m_charCallback = callback;
    m_pUserData = userData;
    // The caller's 0x00RRGGBB is stored as the state's 0x00BBGGRR, and the waits are switched on
    // again whatever the last stream left.
    m_state.colour = SwapRedBlue(rgb);
    m_waitMs = waitMs;
    m_waitSwitch = 1;
    TextStateScope begun(m_state, this);
    Play(stream);
}

void DxMessView2::PrintText(std::u16string_view text, uint32_t rgb, int32_t waitMs,
                            CharCallback callback, void* userData) {
    std::vector<ControlEntry> stream;
    stream.reserve(control::kMaxEntries);
    auto add = [&stream](char16_t unit) {
        // One slot is kept for the end entry, so at most 1023 units are held; any beyond that,
        // names included, are dropped.
        if (stream.size() < control::kMaxEntries - 1) {
            stream.push_back(ControlEntry{control::kChar, unit});
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // A # at the end of the text, or before anything but 1 or 2, is copied as it is.
        const bool marker =
            text[i] == u'#' && i + 1 < text.size() && (text[i + 1] == u'1' || text[i + 1] == u'2');
        if (!marker) {
            add(text[i]);
            continue;
        }
        for (char16_t unit : MessageEnvironment::PlayerName(text[i + 1] - u'0')) {
            add(unit);
        }
        ++i;
    }
    stream.push_back(ControlEntry{control::kEnd, 0});
    Print(stream.data(), rgb, waitMs, callback, userData);
}

void DxMessView2::Play(const ControlEntry* stream) {
    if (!stream) {
        return;
    }
    // A high surrogate waits for its low half; one without it is drawn by itself.
    char32_t high = 0;
    for (const ControlEntry* e = stream; e->type != control::kEnd; ++e) {
        switch (e->type) {
        case control::kChar: {
            const char32_t unit = char32_t(e->value) & 0xFFFF;
            if (high != 0) {
                const char32_t first = std::exchange(high, 0);
                if (IsLowSurrogate(unit)) {
                    // Joins the pair: high 0xD83D and low 0xDE00 give (0x7D << 10) | 0x200 =
                    // 0x1F600. KeepWidth looks ahead from the entry after the low half.
                    DrawUnit(((first - 0xD7C0) << 10) | (unit - 0xDC00), e + 1);
                    break;
                }
                // A high half not followed by a low one is drawn alone, and then this unit is
                // handled as usual.
                DrawUnit(first, nullptr);
            }
            if (IsHighSurrogate(unit)) {
                high = unit;
            } else {
                DrawUnit(unit, e + 1);
            }
            break;
        }
        case control::kWait:
            m_waitMs = e->value;
            break;
        case control::kColour:
            m_state.colour = uint32_t(e->value);
            break;
        case control::kBold:
            SetFlag(m_state, text::kBold, e->value);
            break;
        case control::kWaitSwitch:
            m_waitSwitch = e->value;
            break;
        case control::kShadow:
            SetFlag(m_state, text::kShadow, e->value);
            break;
        case control::kOutline:
            SetFlag(m_state, text::kOutline, e->value);
            break;
        default:
            break;
        }
    }
    if (high != 0) {
        DrawUnit(high, nullptr);
    }
}

int32_t DxMessView2::KeepWidth(char32_t ch, const ControlEntry* next) {
    int32_t width = 0;
    // A character that may not begin a line keeps nothing with it.
    if (MayNotBeginALine(ch)) {
        return width;
    }
    // Up to two of them (」。) go with the character; changes of colour or style between
    // them do not part them.
    int kept = 0;
    // Example: for あ followed by 」 and 。 the result is both their widths plus two character
    // spacings. So あ moves to the next line together with them rather than leaving them to begin
    // it.
    for (const ControlEntry* e = next; e && e->type != control::kEnd && kept < 2; ++e) {
        if (e->type != control::kChar) {
            continue;
        }
        const char32_t unit = char32_t(e->value) & 0xFFFF;
        if (!MayNotBeginALine(unit)) {
            break;
        }
        width += m_state.CharSize(unit).cx + m_state.charSpacing;
        ++kept;
    }
    return width;
}

bool DxMessView2::WouldScroll(char32_t ch) {
    if (!m_state.font) {
        return false;
    }
    const SIZE cell = m_state.CharSize(ch);
    const int32_t height = cell.cy + m_state.lineSpacing;
    int32_t y = m_state.y;
    // As DxSurface32::WrapAndScroll decides it.
    if (ch != U'\n' && m_state.x > 0 &&
        m_state.textRect.Width() < m_state.x + cell.cx + m_state.charSpacing + m_state.keepWidth) {
        y += height;
    }
    // Example, for a character that does not wrap: a text height of 100, a cell 20 tall and a line
    // spacing of 4 give a line of 24. At y = 80 the line ends at 100 and fits; at y = 84 it would
    // scroll.
    return m_state.textRect.Height() < height + y - m_state.lineSpacing;
}

void DxMessView2::DrawUnit(char32_t ch, const ControlEntry* next) {
    m_state.keepWidth = KeepWidth(ch, next);
    // Without an overflow handler the view is not cleared here. With one, the handler is called,
    // the view cleared and the cursor put at the top left before the character is drawn.
    if (m_overflow && WouldScroll(ch)) {
        m_overflow();
        Clear(0);
        m_state.x = 0;
        m_state.y = 0;
        if (ch == U'\n') {
            m_state.keepWidth = 0;
            return; // the next part begins on the view's first line
        }
    }
    DrawChar(&m_state, ch);
    // Cleared so that later drawing is not pushed to a new line by this character's keep width.
    m_state.keepWidth = 0;
    // A negative wait is taken as none: a wait of no time would wait for a click.
    if (m_waitMs <= 0 || m_waitSwitch == 0) {
        return;
    }
    if (m_charCallback) {
        // The callback runs before the skip test, so it is called even when skipping leaves out
        // the wait.
        m_charCallback(m_pUserData);
    }
    if ((GetInputState().held & kSkipBits) || MessageEnvironment::SkippingOn()) {
        return;
    }
    WaitTime(m_waitMs, kWaitClick | kWaitSkip);
}

ActTask* DxMessView2::StartWaitKey(int32_t cursor, std::shared_ptr<IWaitSound> sound) {
    // Any earlier wait is ended first, so the view has at most one task and one cursor.
    EndWaitKey();
    m_pSound = std::move(sound);
    m_waitDone = false;
    m_waitResult = 0;
    m_timing = false;
    m_timingBits = 0;
    m_cellIndex = 0;
    // m_waitStart times the auto-advance and m_cellStart the cursor's frames; both start now.
    StartTimer(m_waitStart);
    m_cellStart = m_waitStart;
    AddCursor(cursor);
    m_pWaitTask = MakeAct(&DxMessView2::WaitTaskCallback, this);
    AttachAct(kTaskLevel, m_pWaitTask);
    return m_pWaitTask;
}

int32_t DxMessView2::WaitKey(int32_t cursor, std::shared_ptr<IWaitSound> sound) {
    StartWaitKey(cursor, std::move(sound));
    // The task and cursor go also when a frame raises (an abort of the script).
    struct Ending {
        DxMessView2& view;
        ~Ending() { view.EndWaitKey(); }
    } ending{*this};
    while (IsWaitingKey()) {
        // m_waitSteps rises each time StepWait runs. If this frame did not run it, the task is run
        // by hand.
        const uint64_t steps = m_waitSteps;
        WaitFrames(1, 0);
        // A frame step that runs no task levels still lets the wait go on.
        if (m_waitSteps == steps && IsWaitingKey()) {
            RunAct(m_pWaitTask);
        }
    }
    return m_waitResult;
}

void DxMessView2::EndWaitKey() {
    if (ActTask* task = std::exchange(m_pWaitTask, nullptr)) {
        // Only a record that is still this view's task: the pool may have been
        // started anew since.
        if (task->callback == &DxMessView2::WaitTaskCallback && task->data == this) {
            FreeAct(task);
        }
    }
    if (m_pCursor) {
        m_pCursor->Destroy(); // its destructor forgets it
    }
    m_pSound.reset();
}

DxDraw::DxSprite* DxMessView2::GetWaitCursor() const {
    return m_pCursor;
}

void DxMessView2::AddCursor(int32_t cursor) {
    const DxDraw::SpriteCell* cells = MessageEnvironment::CursorCells(cursor);
    DxDraw::DxSurface32* image = MessageEnvironment::SystemImage();
    ssGroup* window = GetParent();
    if (!cells || !image || !window) {
        return;
    }
    // The cells are copied into the view: the sprite is given addresses inside m_cursorCells, and
    // kCursorCells entries are read from the table.
    std::copy(cells, cells + kCursorCells, m_cursorCells.begin());
    m_pCursor = window->AddChild(std::make_unique<CursorSprite>(
        *this, ComPtr<DxDraw::DxSurface32>::Share(image), m_cursorCells[0]));
    // The cell's anchor places the cursor against the view's bottom-right corner.
    m_pCursor->SetPosition(GetX() + float(GetWidth()), GetY() + float(GetHeight()));
}

int DxMessView2::WaitTaskCallback(ActTask* task, int message, ActTask* other, void* data) {
    (void)other, (void)data;
    auto* view = static_cast<DxMessView2*>(task->data);
    if (message == kActDestroy && view->m_pWaitTask == task) {
        view->m_pWaitTask = nullptr; // the pool is going: nothing of it may be freed later
    } else if (message == kActRun && view->m_pWaitTask == task && !view->m_waitDone) {
        view->StepWait();
    }
    return 0;
}

void DxMessView2::StepWait() {
    ++m_waitSteps;
    // Every kCursorCellMs the cursor moves to the next cell: 0, 1, 2, 3, then 0 again.
    if (m_pCursor && TimerElapsed(m_cellStart, kCursorCellMs)) {
        m_cellIndex = (m_cellIndex + 1) % kCursorCells;
        m_pCursor->SetCell(&m_cursorCells[size_t(m_cellIndex)]);
        StartTimer(m_cellStart);
    }
    const InputState& input = GetInputState();
    // A press takes precedence over the other endings; the result is the wait keys pressed in this
    // step.
    if (input.pressed & kWaitKeyBits) {
        FinishWait(int32_t(input.pressed & kWaitKeyBits));
        return;
    }
    // A sound that has stopped ends the wait with 0.
    if (m_pSound && !m_pSound->IsPlaying()) {
        FinishWait(0);
        return;
    }
    // Holding a skip key with an auto-advance time lets the wait end by itself.
    if (m_autoWait > 0 && !m_timing && (input.held & kSkipBits)) {
        m_timing = true;
        m_timingBits = input.held & kSkipBits;
    }
    // The time is measured from the wait's start, not from when the skip key was first held.
    // Holding it after the auto time has passed ends the wait in that same step, with the bits
    // held when timing began.
    if (m_timing && TimerElapsed(m_waitStart, uint32_t(m_autoWait))) {
        FinishWait(int32_t(m_timingBits));
    }
}

void DxMessView2::FinishWait(int32_t result) {
    // A sound still playing when a key or the auto time ends the wait is stopped.
    if (m_pSound && m_pSound->IsPlaying()) {
        m_pSound->Stop();
    }
    if (m_pCursor) {
        // The cursor is only hidden here; EndWaitKey destroys it.
        m_pCursor->Hide();
    }
    m_waitDone = true;
    m_waitResult = result;
    if (m_pWaitTask) {
        m_pWaitTask->state = kActFinished;
    }
}

} // namespace velmor::TextScript
