/*
 * Runs the wait at the end of a page of text. RunPageWait marks the page read when asked, opens
 * the window menu for the wait, and, when text was shown, asks NeedsClick whether skip or auto
 * mode carries the page on. Otherwise ClickWait blinks the wait icon while ClickWaitLoop reads
 * input each frame, lights the window button under the mouse and acts on clicks, cancel and Ctrl.
 * SetSkipState and SetAutoMode write PlayState's reading modes and trace each change;
 * LeaveReadingModesAtChoice drops either mode when a choice opens.
 */
#include "script/PageWait.h"

#include "act/Wait.h"
#include "dxdraw/HoverTracker.h"
#include "dxdraw/IWaitSound.h"
#include "misc/Error.h"
#include "misc/InputState.h"
#include "misc/Settings.h"
#include "script/Backlog.h"
#include "script/GameHooks.h"
#include "script/GameRecords.h"
#include "script/GameSaves.h"
#include "script/GameScreen.h"
#include "script/MessageWindow.h"
#include "script/NoticeBox.h"
#include "script/PlayState.h"
#include "script/ScriptTrace.h"
#include "script/SoundCues.h"
#include "textscript/ScriptRunState.h"

#include <array>
#include <memory>

namespace velmor {

namespace {

// A left click or the confirm input ends the click wait.
constexpr uint32_t kDecideBits = kLeftButtonBit | kConfirmBit;
// A right click or the cancel input hides the window until the next click.
constexpr uint32_t kCancelBits = kRightButtonBit | kCancelBit;
constexpr uint32_t kCtrlBits = kLeftCtrlBit | kRightCtrlBit;
// How long a skipped page shows, and how long auto mode waits when its setting is 0.
constexpr int32_t kSkipPageMs = 100;
constexpr int32_t kShortestAutoMs = 100;
// The wait icon toggles every 200 ms.
constexpr uint32_t kBlinkMs = 200;
constexpr int32_t kSavedNoticeMs = 2000;

void StepFrame() {
    WaitFrames(1, 0);
}

// The window menu's save and variables items are open while the page waits.
class MenuScope {
public:
    // The menu opens on construction and closes on destruction, so it also closes when the wait
    // ends by an exception.
    explicit MenuScope(bool replay) : m_replay(replay) { Set(true); }
    ~MenuScope() { Set(false); }
    MenuScope(const MenuScope&) = delete;
    MenuScope& operator=(const MenuScope&) = delete;

private:
    void Set(bool waiting) const {
        if (Hooks().pageWaitMenus) {
            Hooks().pageWaitMenus(waiting, m_replay);
        }
    }
    bool m_replay;
};

bool SkipStopsAt(int32_t page) {
    // With textSkip1 set, skipping stops at pages not yet read; with it 0 it never stops.
    return GetSettings().textSkip1 != 0 && !GetGameRecords().readPages.IsRead(page);
}

// Whether the page waits for a click; skipping and auto mode may carry it on.
bool NeedsClick(int32_t page) {
    PlayState& play = GetPlayState();
    const InputState& input = GetInputState();
    if (play.skip != 0) {
        if (SkipStopsAt(page)) {
            SetSkipState(0);
            return true;
        }
        // Skip state 1 (the window's skip button) shows each page for 100 ms. A click or skip
        // input in that time ends skipping and waits for a click.
        if (play.skip == 1) {
            if (WaitTime(kSkipPageMs, kWaitClick | kWaitSkip) != 0) {
                SetSkipState(0);
                return true;
            }
            return false;
        }
        // Skip state 2 (held Ctrl) goes on while Ctrl is held. Once Ctrl is released, skipping
        // ends and the page waits.
        StepFrame();
        if (!(input.held & kCtrlBits)) {
            SetSkipState(0);
            return true;
        }
        WaitTime(kSkipPageMs, 0);
        return false;
    }
    if (play.autoMode) {
        // The voice is heard to its end first; a left click cuts that short.
        if (std::shared_ptr<TextScript::IWaitSound> voice = PlayingVoice()) {
            while (voice->IsPlaying()) {
                StepFrame();
                if (input.pressed & kLeftButtonBit) {
                    SetAutoMode(false);
                    break;
                }
            }
        }
        const int32_t autoWait = GetSettings().messageSkip;
        // A setting of 0 gives 100 ms; otherwise the wait is twice the setting, for example 1500
        // gives 3000 ms.
        const int32_t ms = autoWait == 0 ? kShortestAutoMs : 2 * autoWait;
        // Only a left click ends auto mode and makes the page wait; other interruptions just move
        // on.
        if (WaitTime(ms, kWaitClick | kWaitSkip) & kLeftButtonBit) {
            SetAutoMode(false);
            return true;
        }
        return false;
    }
    return true;
}

// The window's buttons as the click wait offers them.
void OfferButtons(MessageWindow& window, int32_t page) {
    // The skip button is offered only where skipping would not stop at once.
    window.ShowButton(MessageWindow::kSkip, !SkipStopsAt(page));
    // Quick save is hidden during a scene replay.
    window.ShowButton(MessageWindow::kQuickSave, !GetPlayState().sceneReplay);
}

// A button chosen at the click wait; true when it ends the wait.
bool PressButton(MessageWindow& window, int button) {
    PlayState& play = GetPlayState();
    switch (button) {
    case MessageWindow::kHistory:
        window.HideNow();
        ShowBacklog();
        window.ShowNow();
        return false;
    case MessageWindow::kSkip:
        // A hidden skip button still has its hit rect, so a click on it is ignored here.
        if (!window.GetButton(button)->IsVisible()) {
            return false;
        }
        SetSkipState(1);
        return true;
    case MessageWindow::kAuto:
        SetAutoMode(true);
        return true;
    case MessageWindow::kQuickSave:
        if (!play.sceneReplay && QuickSave()) {
            ShowNotice(u"セーブしました", kSavedNoticeMs);
        }
        return false;
    case MessageWindow::kQuickLoad:
        // The request only asks for the load; the wait goes on until the abort for it arrives.
        if (AskYesNo(u"ロードしてもよろしいですか？")) {
            const int slot = FindNewestQuickSave();
            if (slot >= 0 && Hooks().requestLoad) {
                Hooks().requestLoad(slot);
            }
        }
        return false;
    default:
        return false;
    }
}

// The right click: the window goes until the next click.
void HideUntilClick(MessageWindow& window) {
    window.HideNow();
    StepFrame();
    WaitClick();
    window.ShowNow();
}

// The font changed in the settings: the newest message shows again in the new font.
void RedrawInNewFont(MessageWindow& window) {
    window.ApplyFont();
    // Clearing the flag makes the redraw happen once per font change.
    GetGameRecords().settingsChanged &= ~GameRecords::kFontChanged;
    // Clearing the view and resetting the cursor makes the newest message print from the top left.
    window.GetView()->Clear(0);
    window.GetView()->SetCursor(0, 0);
    if (const MessageHistory::Entry* newest = GetGameRecords().history.Newest()) {
        window.PrintAtOnce(newest->text);
    }
}

void ClickWaitLoop(MessageWindow& window, int32_t page) {
    GameRecords& records = GetGameRecords();
    const InputState& input = GetInputState();
    std::array<RECT, MessageWindow::kButtons> rects;
    for (int k = 0; k < MessageWindow::kButtons; ++k) {
        rects[size_t(k)] = MessageWindow::ButtonRect(k);
    }
    HoverTracker hover;
    uint32_t blink = 0;
    StartTimer(blink);
    for (;;) {
        StepFrame();
        // After toggling, the icon is invalidated as shown so the change is drawn.
        if (TimerElapsed(blink, kBlinkMs)) {
            DxDraw::DxSprite* icon = window.GetWaitIcon();
            icon->IsVisible() ? icon->Hide() : icon->Show();
            icon->Invalidate(DxDraw::change::kShown);
            StartTimer(blink);
        }
        // The skip button depends on textSkip1, so it is offered again when the settings change
        // that value during the wait.
        if (records.settingsChanged & GameRecords::kTextSkip1Changed) {
            OfferButtons(window, page);
            records.settingsChanged &= ~GameRecords::kTextSkip1Changed;
        }
        const int32_t under =
            hover.Track(rects.data(), int32_t(rects.size()), input.mouseX, input.mouseY, nullptr);
        if (hover.changed) {
            if (hover.previous >= 0) {
                window.SetButtonLevel(hover.previous, MessageWindow::kButtonIdle);
            }
            if (hover.selection >= 0) {
                window.SetButtonLevel(hover.selection, MessageWindow::kButtonLit);
            }
        }
        // A button click is checked first, so a left click over a button never also counts as
        // deciding. Held Ctrl switches to skip state 2 and ends the wait.
        if (under >= 0 && (input.pressed & kLeftButtonBit)) {
            if (PressButton(window, under)) {
                return;
            }
        } else if (input.pressed & kCancelBits) {
            HideUntilClick(window);
        } else if (input.held & kCtrlBits) {
            SetSkipState(2);
            return;
        } else if (input.pressed & kDecideBits) {
            return;
        }
        // Checked every frame, including after the window comes back from HideUntilClick.
        if (records.settingsChanged & GameRecords::kFontChanged) {
            RedrawInNewFont(window);
        }
    }
}

// The click wait: the icon blinks until the player goes on; the page's voice ends with it.
void ClickWait(MessageWindow& window, int32_t page) {
    TraceEvent("wait");
    window.AddWaitIcon();
    // The icon is removed on every exit from ClickWait, exceptions included.
    struct IconGuard {
        MessageWindow& window;
        ~IconGuard() { window.RemoveWaitIcon(); }
    } icon{window};
    OfferButtons(window, page);
    // The voice stops whether the loop returns or throws; the exception is then rethrown.
    try {
        ClickWaitLoop(window, page);
    } catch (const ScriptException&) {
        StopVoice();
        throw;
    }
    StopVoice();
    StepFrame();
}

} // namespace

void SetSkipState(int state) {
    PlayState& play = GetPlayState();
    // A trace is written only when skipping turns on or off, not on a move between states 1 and 2.
    if ((play.skip != 0) != (state != 0)) {
        TraceEvent("skip", state != 0 ? "on" : "off");
    }
    play.skip = state;
}

void SetAutoMode(bool on) {
    PlayState& play = GetPlayState();
    if (play.autoMode != on) {
        TraceEvent("auto", on ? "on" : "off");
    }
    play.autoMode = on;
}

void LeaveReadingModesAtChoice() {
    // With textSkip2 at 0, both modes carry on through choices. Otherwise skip is checked first,
    // only one mode is cleared, and its button is set back to idle.
    if (GetSettings().textSkip2 == 0) {
        return;
    }
    GameScreen* screen = GameScreen::Current();
    if (GetPlayState().skip != 0) {
        SetSkipState(0);
        if (screen) {
            screen->Window().SetButtonLevel(MessageWindow::kSkip, MessageWindow::kButtonIdle);
        }
    } else if (GetPlayState().autoMode) {
        SetAutoMode(false);
        if (screen) {
            screen->Window().SetButtonLevel(MessageWindow::kAuto, MessageWindow::kButtonIdle);
        }
    }
}

void RunPageWait(GameScreen& screen, int32_t page, bool marksPage) {
    PlayState& play = GetPlayState();
    if (marksPage) {
        // Marks the run's current page, which SkipStopsAt then counts as read.
        GetGameRecords().readPages.Mark(TextScript::RunState().currentPage);
    }
    // The menu stays open for the whole wait and closes on every return, including the early one
    // below.
    MenuScope menus(play.sceneReplay);
    if (!play.textShown) {
        return;
    }
    const bool click = NeedsClick(page);
    MessageWindow& window = screen.Window();
    // Button levels are set after NeedsClick, which may have turned a mode off.
    window.SetButtonLevel(MessageWindow::kSkip,
                          play.skip ? MessageWindow::kButtonLit : MessageWindow::kButtonIdle);
    window.SetButtonLevel(MessageWindow::kAuto,
                          play.autoMode ? MessageWindow::kButtonLit : MessageWindow::kButtonIdle);
    if (click) {
        ClickWait(window, page);
    }
    // The view is cleared and textShown reset, so the next page starts empty.
    window.GetView()->Clear(0);
    StepFrame();
    play.textShown = false;
}

} // namespace velmor
