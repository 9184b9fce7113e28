#include "dxdraw/DxScreenSurface32.h"
#include "main/Game.h"
#include "main/PlatformSoundOutput.h"
#include "misc/Debug.h"
#include "misc/InputDevice.h"
#include "misc/InputState.h"
#include "misc/Settings.h"
#include "script/core/GameSession.h"
#include "script/core/ScriptTrace.h"
#include "script/dialogs/DebugWindow.h"
#include "script/dialogs/KeySettingsDialog.h"
#include "script/dialogs/NameDialog.h"
#include "script/dialogs/SaveLoadDialog.h"
#include "script/dialogs/SoundSettingsDialog.h"
#include "script/dialogs/SystemSettingsDialog.h"
#include "script/screens/Manual.h"
#include "script/story/NoticeBox.h"

#include <optional>

namespace velmor {

namespace {

constexpr int kSavedNoticeMs = 2000;

// Closing the window asks first; only "yes" ends the game.
void AskToClose() {
    int answer = GetPlatform().MessageBox(u"終了してもよろしいですか？", u"終了",
                                          mb::kYesNo | mb::kIconQuestion | mb::kDefButton2);
    if (answer == IDYES) {
        Game().quit = true;
    }
}

// Ctrl+Z, the menu's item, or the wheel when the settings make it step back: the script
// unwinds to the page before the one that plays, confirmed first unless the settings turn
// the question off. The accelerator comes also where there is no page before (the first
// page of a run, the title), and is then passed over.
void AskToStepBack() {
    GameState& g = Game();
    if (g.scriptRuns == 0 || !g.session || !g.session->pages.CanStepBack()) {
        DebugPrint(u"Step back: there is no page before this one\n");
        return;
    }
    if (GetSettings().stepBackAsk != 0 &&
        GetPlatform().MessageBox(u"シナリオを少し戻ります。よろしいですか？", u"確認",
                                 mb::kYesNo) != IDYES) {
        return;
    }
    g.menuRequest = ScriptAbort::StepBack;
}

void Save(GameSession& session) {
    if (OpenSaveLoadDialog(session, SaveLoadDialog::Mode::Save) != SaveLoadDialog::kCancelled) {
        ShowNotice(session, u"セーブしました", kSavedNoticeMs);
    }
}

void Load(GameSession& session) {
    int slot = OpenSaveLoadDialog(session, SaveLoadDialog::Mode::Load);
    if (slot >= 0) {
        session.loadSlot = slot;
        Game().menuRequest = ScriptAbort::Load;
    }
}

// The system settings may ask for the other screen mode, which then switches as with
// Alt+Enter.
void SystemSettings(GameSession& session) {
    if (OpenSystemSettings(session, Game().fontList, GetPlatform().IsFullScreen())) {
        RunCommand(cmd::kToggleFullScreen);
    }
}

// The commands that act on the game that plays; false for a command that is none of them,
// or when no game plays.
bool RunGameCommand(int command) {
    GameSession* session = Game().session;
    if (!session) {
        return false;
    }
    switch (command) {
    case cmd::kSave:
        Save(*session);
        return true;
    case cmd::kLoad:
        Load(*session);
        return true;
    case cmd::kShowVariables:
        ShowDebugWindow(*session);
        return true;
    case cmd::kSoundSettings:
        OpenSoundSettings(*session);
        return true;
    case cmd::kSystemSettings:
        SystemSettings(*session);
        return true;
    case cmd::kChangeName:
        OpenNameDialog(session->records);
        return true;
    case cmd::kManual:
        ShowManual(*session);
        return true;
    default:
        return false;
    }
}

void ChooseDrawingSpeed(int command) {
    CheckDrawingSpeed(Game().menu, DrawingSpeedOf(command));
    if (Game().screen) {
        SetDrawingSpeed(DrawingSpeedOf(command));
    }
}

// The commands that open a dialog or a screen, or leave a request; false for a
// command that is none of them.
bool RunDialogCommand(int command) {
    switch (command) {
    case cmd::kExit:
        AskToClose(); // as the close button does
        return true;
    case cmd::kReturnToTitle:
        Game().menuRequest = ScriptAbort::Title;
        return true;
    case cmd::kStepBack:
        AskToStepBack();
        return true;
    case cmd::kKeySettings:
        OpenKeySettings();
        return true;
    default:
        return RunGameCommand(command);
    }
}

} // namespace

void SetDrawingSpeed(int drawingSpeed) {
    GameState& g = Game();
    GetSettings().skipFrame = drawingSpeed;
    if (g.screen) {
        g.screen->SetFrameSkip(FrameSkipFor(drawingSpeed));
    }
}

void SetTextSpeed(int index) {
    GetSettings().messageWait = MessageWaitForIndex(index);
    CheckTextSpeed(Game().menu, index);
}

void SetAutoSpeed(int index) {
    GetSettings().messageSkip = MessageSkipForIndex(index);
    CheckAutoSpeed(Game().menu, index);
}

namespace {

// Self-voicing on or off, with its check mark; turned on, it says so, and a missing speech
// service is told.
void ToggleSelfVoicing() {
    ReadingAids& aids = GetSettings().reading;
    aids.selfVoicing = aids.selfVoicing ? 0 : 1;
    Game().menu.Check(cmd::kSelfVoicing, aids.selfVoicing != 0);
    TraceEvent("setting", std::string("SelfVoicing ") + (aids.selfVoicing ? "1" : "0"));
    if (GameSession* session = Game().session) {
        if (aids.selfVoicing) {
            session->outlets.SelfVoicingTurnedOn();
            session->outlets.Say(u"読み上げを始めます");
        } else {
            session->outlets.ApplySelfVoicing();
        }
    }
}

} // namespace

// The window's items: its scaling, its first-start size and the sound in the background;
// false for a command that is none of them.
bool RunWindowCommand(int command) {
    Platform& p = GetPlatform();
    SettingsRecord& settings = GetSettings();
    std::optional<ScaleMode> mode = ScaleModeOf(command);
    std::optional<ScaleFilter> filter = ScaleFilterOf(command);
    if (mode || filter) {
        WindowSetup setup = p.GetWindowSetup();
        setup.mode = mode.value_or(setup.mode);
        setup.filter = filter.value_or(setup.filter);
        p.SetWindowSetup(setup);
        settings.window = setup;
        CheckScaling(Game().menu, setup);
    } else if (command == cmd::kResetWindowSize) {
        p.ResetWindowSize();
    } else if (command == cmd::kMuteInBackground) {
        settings.muteInBackground = settings.muteInBackground ? 0 : 1;
        Game().menu.Check(cmd::kMuteInBackground, settings.muteInBackground != 0);
    } else if (command == cmd::kSelfVoicing) {
        ToggleSelfVoicing();
    } else {
        return false;
    }
    return true;
}

void RunCommand(int command) {
    if (RunDialogCommand(command) || RunWindowCommand(command)) {
        return;
    }
    if (command == cmd::kToggleFullScreen) {
        Platform& p = GetPlatform();
        p.SetFullScreen(!p.IsFullScreen());
    } else if (DrawingSpeedOf(command) >= 0) {
        ChooseDrawingSpeed(command);
    } else if (TextSpeedIndex(command) >= 0) {
        SetTextSpeed(TextSpeedIndex(command));
    } else if (AutoSpeedIndex(command) >= 0) {
        SetAutoSpeed(AutoSpeedIndex(command));
    }
    // Anything else, F10 (40002) among them, does nothing: F10 must not open the menu.
}

void HandleWindowMessage(const WindowMessage& message) {
    switch (message.kind) {
    case WindowMessage::Kind::Close:
        AskToClose();
        break;
    case WindowMessage::Kind::Activate:
        Game().active = message.value != 0;
        if (Game().active) {
            GetInputDevice().Reacquire(); // keys let go while away must not stay down
        }
        PlatformSoundOutput::SetMuted(!Game().active && GetSettings().muteInBackground != 0);
        break;
    case WindowMessage::Kind::Character:
        NoteCharacter(static_cast<uint16_t>(message.value & 0xFFFF), message.data);
        break;
    case WindowMessage::Kind::Command:
        NoteMenuCommand();
        RunCommand(message.value);
        break;
    case WindowMessage::Kind::Paint:
        break;
    }
}

} // namespace velmor
