#include "script/story/PageWait.h"

#include "act/Wait.h"
#include "dxdraw/HoverTracker.h"
#include "dxdraw/IWaitSound.h"
#include "lib/ScopeExit.h"
#include "misc/Error.h"
#include "misc/InputState.h"
#include "misc/Settings.h"
#include "script/core/GameSession.h"
#include "script/core/MenuCommands.h"
#include "script/core/ScriptTrace.h"
#include "script/core/SoundCues.h"
#include "script/story/Backlog.h"
#include "script/story/GameSaves.h"
#include "script/story/GameScreen.h"
#include "script/story/MessageWindow.h"
#include "script/story/NoticeBox.h"
#include "textscript/ScriptRunState.h"

#include <array>
#include <memory>

namespace velmor {

namespace {

constexpr uint32_t kDecideBits = kLeftButtonBit | kConfirmBit;
constexpr uint32_t kCancelBits = kRightButtonBit | kCancelBit;
constexpr uint32_t kCtrlBits = kLeftCtrlBit | kRightCtrlBit;
// How long a skipped page shows, and how long auto mode waits when its setting is 0.
constexpr int32_t kSkipPageMs = 100;
constexpr int32_t kShortestAutoMs = 100;
constexpr uint32_t kBlinkMs = 200;
constexpr int32_t kSavedNoticeMs = 2000;

void StepFrame() {
    WaitFrames(1, 0);
}

bool SkipStopsAtPage(const GameSession& session, int32_t page) {
    return GetSettings().textSkip1 != 0 && !session.records.readPages.IsRead(page);
}

// The window menu's save and variables items are open while the page waits.
void SetWaitMenus(const GameHooks& hooks, bool waiting, bool replay) {
    if (hooks.pageWaitMenus) {
        hooks.pageWaitMenus(waiting, replay);
    }
}

// The wait of one page on the session's screen.
class PageWait {
public:
    PageWait(GameSession& session, MessageWindow& window, int32_t page)
        : m_session(session), m_play(session.play), m_window(window), m_page(page) {}

    // Whether the page waits for a click; skipping and auto mode may carry it on.
    bool NeedsClick();
    // The click wait: the icon blinks until the player goes on; the page's voice ends with
    // it.
    void ClickWait();

private:
    bool SkipStopsAt() const { return SkipStopsAtPage(m_session, m_page); }
    void OfferButtons();
    bool PressButton(int button);
    void WheelUp();
    void HideUntilClick();
    void RedrawInNewFont();
    void ClickWaitLoop();

    GameSession& m_session;
    PlayState& m_play;
    MessageWindow& m_window;
    int32_t m_page;
};

bool PageWait::NeedsClick() {
    const InputState& input = GetInputState();
    if (m_play.skip != 0) {
        if (SkipStopsAt()) {
            SetSkipState(m_play, 0);
            return true;
        }
        if (m_play.skip == 1) {
            if (WaitTime(kSkipPageMs, kWaitClick | kWaitSkip) != 0) {
                SetSkipState(m_play, 0);
                return true;
            }
            return false;
        }
        StepFrame();
        if (!(input.held & kCtrlBits)) {
            SetSkipState(m_play, 0);
            return true;
        }
        WaitTime(kSkipPageMs, 0);
        return false;
    }
    if (m_play.autoMode) {
        // The voice is heard to its end first; a left click cuts that short.
        if (std::shared_ptr<TextScript::IWaitSound> voice = PlayingVoice()) {
            while (voice->IsPlaying()) {
                StepFrame();
                if (input.pressed & (kLeftButtonBit | kAutoBit)) {
                    SetAutoMode(m_play, false);
                    break;
                }
            }
        }
        const int32_t autoWait = GetSettings().messageSkip;
        const int32_t ms = autoWait == 0 ? kShortestAutoMs : 2 * autoWait;
        // The auto button of a controller (or its key) switches auto mode off as a left
        // click does; the wait hands on what was pressed while it ran.
        if ((WaitTime(ms, kWaitClick | kWaitSkip) & kLeftButtonBit) || (input.pressed & kAutoBit)) {
            SetAutoMode(m_play, false);
            return true;
        }
        return false;
    }
    return true;
}

// The window's buttons as the click wait offers them.
void PageWait::OfferButtons() {
    ShowSkipButton(m_session, m_window, m_page);
    m_window.ShowButton(MessageWindow::kQuickSave, !m_play.sceneReplay);
}

// A button chosen at the click wait; true when it ends the wait.
bool PageWait::PressButton(int button) {
    switch (button) {
    case MessageWindow::kHistory:
        m_window.HideNow();
        ShowBacklog(m_session);
        m_window.ShowNow();
        return false;
    case MessageWindow::kSkip:
        if (!m_window.GetButton(button)->IsVisible()) {
            return false;
        }
        SetSkipState(m_play, 1);
        return true;
    case MessageWindow::kAuto:
        SetAutoMode(m_play, true);
        return true;
    case MessageWindow::kQuickSave:
        if (!m_play.sceneReplay && QuickSave(m_session)) {
            ShowNotice(m_session, u"セーブしました", kSavedNoticeMs);
        }
        return false;
    case MessageWindow::kQuickLoad:
        if (AskYesNo(m_session, u"ロードしてもよろしいですか？")) {
            const int slot = NewestQuickSave(m_session);
            if (slot >= 0 && m_session.hooks.requestLoad) {
                m_session.hooks.requestLoad(slot);
            }
        }
        return false;
    default:
        return false;
    }
}

// The wheel turned up: a step back when the settings ask for it (as Ctrl+Z does, the
// question included), else the backlog, whose own wheel then scrolls it.
void PageWait::WheelUp() {
    if (GetSettings().wheelStepBack == 0) {
        PressButton(MessageWindow::kHistory);
    } else if (m_session.hooks.menuCommand) {
        m_session.hooks.menuCommand(cmd::kStepBack);
    }
}

// The right click: the window goes until the next click.
void PageWait::HideUntilClick() {
    m_window.HideNow();
    StepFrame();
    WaitClick();
    m_window.ShowNow();
}

// The font changed in the settings: the newest message shows again in the new font.
void PageWait::RedrawInNewFont() {
    GameRecords& records = m_session.records;
    m_window.ApplyFont();
    records.settingsChanged &= ~GameRecords::kFontChanged;
    m_window.GetView()->Clear(0);
    m_window.GetView()->SetCursor(0, 0);
    if (const MessageHistory::Entry* newest = records.history.Newest()) {
        m_window.PrintAtOnce(newest->text);
    }
}

void PageWait::ClickWaitLoop() {
    GameRecords& records = m_session.records;
    const InputState& input = GetInputState();
    std::array<RECT, MessageWindow::kButtons> rects;
    for (int k = 0; k < MessageWindow::kButtons; ++k) {
        rects[size_t(k)] = MessageWindow::ButtonRect(k);
    }
    HoverTracker hover;
    bool keyLit = false; // the keys lit the selected button
    uint32_t blink = 0;
    StartTimer(blink);
    for (;;) {
        StepFrame();
        if (TimerElapsed(blink, kBlinkMs)) {
            DxDraw::DxSprite* icon = m_window.GetWaitIcon();
            icon->IsVisible() ? icon->Hide() : icon->Show();
            icon->Invalidate(DxDraw::change::kShown);
            StartTimer(blink);
        }
        if (records.settingsChanged & GameRecords::kTextSkip1Changed) {
            OfferButtons();
            records.settingsChanged &= ~GameRecords::kTextSkip1Changed;
        }
        const int32_t under =
            hover.Track(rects.data(), int32_t(rects.size()), input.mouseX, input.mouseY, nullptr);
        auto showChange = [&] {
            if (hover.changed && hover.previous >= 0) {
                m_window.SetButtonLevel(hover.previous, MessageWindow::kButtonIdle);
            }
            if (hover.changed && hover.selection >= 0) {
                m_window.SetButtonLevel(hover.selection, MessageWindow::kButtonLit);
            }
        };
        showChange();
        // The cursor keys light the window's buttons in turn (the shown ones), and Enter then
        // presses the lit one; the mouse takes the light back when it moves onto a button.
        keyLit = keyLit && !(hover.changed && hover.hit >= 0);
        if (const uint32_t keys = input.repeated & kNavigateBits) {
            hover.Navigate(rects.data(), int32_t(rects.size()), keys, MessageWindow::kHistory,
                           [this](int32_t k) { return m_window.GetButton(k)->IsVisible(); });
            keyLit = keyLit || hover.changed;
            showChange();
        }
        if (under >= 0 && (input.pressed & kLeftButtonBit)) {
            if (PressButton(under)) {
                return;
            }
        } else if (keyLit && hover.selection >= 0 && (input.pressed & kConfirmBit)) {
            while (input.held & kConfirmBit) {
                StepFrame();
            }
            if (PressButton(hover.selection)) {
                return;
            }
        } else if (input.pressed & kAutoBit) {
            if (PressButton(MessageWindow::kAuto)) {
                return;
            }
        } else if (input.pressed & kBacklogBit) {
            PressButton(MessageWindow::kHistory);
        } else if (input.pressed & kQuickSaveBit) {
            PressButton(MessageWindow::kQuickSave);
        } else if (input.pressed & kQuickLoadBit) {
            PressButton(MessageWindow::kQuickLoad);
        } else if (input.wheel > 0) {
            WheelUp();
        } else if (input.pressed & kCancelBits) {
            HideUntilClick();
        } else if (input.held & kCtrlBits) {
            SetSkipState(m_play, 2);
            return;
        } else if (input.pressed & kDecideBits) {
            return;
        }
        if (records.settingsChanged & GameRecords::kFontChanged) {
            RedrawInNewFont();
        }
    }
}

void PageWait::ClickWait() {
    TraceEvent("wait");
    m_window.AddWaitIcon();
    ScopeExit icon([this] { m_window.RemoveWaitIcon(); });
    OfferButtons();
    {
        ScopeExit voice(StopVoice);
        ClickWaitLoop();
    }
    StepFrame();
}

} // namespace

void ShowSkipButton(const GameSession& session, MessageWindow& window, int32_t nextPage) {
    window.ShowButton(MessageWindow::kSkip, !SkipStopsAtPage(session, nextPage));
}

void SetSkipState(PlayState& play, int state) {
    if ((play.skip != 0) != (state != 0)) {
        TraceEvent("skip", state != 0 ? "on" : "off");
    }
    play.skip = state;
}

void SetAutoMode(PlayState& play, bool on) {
    if (play.autoMode != on) {
        TraceEvent("auto", on ? "on" : "off");
    }
    play.autoMode = on;
}

void LeaveReadingModesAtChoice(GameSession& session) {
    if (GetSettings().textSkip2 == 0) {
        return;
    }
    PlayState& play = session.play;
    GameScreen* screen = session.screen;
    if (play.skip != 0) {
        SetSkipState(play, 0);
        if (screen) {
            screen->Window().SetButtonLevel(MessageWindow::kSkip, MessageWindow::kButtonIdle);
        }
    } else if (play.autoMode) {
        SetAutoMode(play, false);
        if (screen) {
            screen->Window().SetButtonLevel(MessageWindow::kAuto, MessageWindow::kButtonIdle);
        }
    }
}

void RunPageWait(GameSession& session, GameScreen& screen, int32_t page, bool marksPage) {
    PlayState& play = session.play;
    if (marksPage) {
        session.records.readPages.Mark(TextScript::RunState().currentPage);
    }
    const bool replay = play.sceneReplay;
    SetWaitMenus(session.hooks, true, replay);
    ScopeExit menus([&] { SetWaitMenus(session.hooks, false, replay); });
    if (!play.textShown) {
        return;
    }
    MessageWindow& window = screen.Window();
    PageWait wait(session, window, page);
    const bool click = wait.NeedsClick();
    window.SetButtonLevel(MessageWindow::kSkip,
                          play.skip ? MessageWindow::kButtonLit : MessageWindow::kButtonIdle);
    window.SetButtonLevel(MessageWindow::kAuto,
                          play.autoMode ? MessageWindow::kButtonLit : MessageWindow::kButtonIdle);
    if (click) {
        wait.ClickWait();
    }
    session.outlets.Hush(); // the player goes on
    window.GetView()->Clear(0);
    StepFrame();
    play.textShown = false;
}

} // namespace velmor
