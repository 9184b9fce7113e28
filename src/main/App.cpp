#include "main/App.h"

#include "act/ActTask.h"
#include "act/Wait.h"
#include "dxdraw/BlendRoutines.h"
#include "dxdraw/DxDrawGroup.h"
#include "dxdraw/DxScreenSurface32.h"
#include "lib/ScopeExit.h"
#include "lib/Text.h"
#include "main/DriverDialog.h"
#include "main/Game.h"
#include "main/PlatformSoundOutput.h"
#include "misc/Debug.h"
#include "misc/Error.h"
#include "misc/InputDevice.h"
#include "misc/Settings.h"
#include "platform/FileLock.h"
#include "platform/Host.h"
#include "sound/Sound.h"

#include <cstdio>
#include <exception>

namespace velmor {

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr std::u16string_view kCaption = u"ヴェルモア 体験版";

void WriteExceptionLines(const ExceptionHandleT& e) {
    DebugPrint(u"Exception Error:\n");
    DebugPrint(u"    Type: %d\n", e.Type());
    DebugPrint(u"  Source: %s\n", e.Source());
    DebugPrint(u"    Line: %d\n", e.Line());
    DebugPrint(u"     Ptr: %p\n", e.Pointer());
    DebugPrint(u" Message: %s\n", e.Message());
}

// Reads the switches of the command line and of the `Options` setting. False when a
// response file is missing (the user has been told).
bool ReadSwitches(const AppOptions& options, SettingsRecord& settings) {
    std::vector<std::string> tokens = options.tokens;
    for (std::string& t : SplitCommandLine(Utf16ToUtf8(settings.options))) {
        tokens.push_back(std::move(t));
    }
    std::string missing;
    auto expanded = ExpandResponseFiles(tokens, missing);
    if (!expanded) {
        GetPlatform().MessageBox(Format(u"File not found '%hs'", missing), u"Error",
                                 mb::kOk | mb::kIconError);
        return false;
    }
    Game().switches = ParseSwitches(*expanded);
    if (Game().switches.windowed) {
        settings.fullScreen = 0;
    }
    return true;
}

} // namespace

ExceptionHandleT CurrentFatalError() {
    auto wrap = [](std::u16string_view message) {
        ExceptionHandleT wrapped;
        wrapped.SetSource(u"main", 0);
        wrapped.SetMessage(ExceptionHandleT::kError, nullptr, message);
        return wrapped;
    };
    try {
        throw;
    } catch (const ExceptionHandleT& e) {
        return e;
    } catch (const ScriptException& e) {
        return wrap(Format(u"Script abort %d outside a script run", static_cast<int>(e.Reason())));
    } catch (const TextScript::ScriptError2& e) {
        return wrap(Format(u"Script error at line %d: %s", e.Line(), e.Message()));
    } catch (const std::exception& e) {
        return wrap(Utf8ToUtf16(e.what()));
    } catch (...) {
        return wrap(u"Unknown exception");
    }
}

namespace {

// Runs the game and reports a fatal error as debug lines; true when one ended it.
bool PlayAndReport() {
    try {
        RunGame();
    } catch (...) {
        ExceptionHandleT e = CurrentFatalError();
        if (!e.IsQuit()) {
            WriteExceptionLines(e);
            return true;
        }
    }
    return false;
}

void ShowDisplayFailure() {
    GetPlatform().MessageBox(u"ディスプレイの初期化に失敗しました。", u"エラー",
                             mb::kOk | mb::kIconError);
}

// Starts the display in the mode of the settings; with "--SELDRIVER" the player picks
// the driver in dialog 102 first. False when it failed (the player has been told).
bool StartDisplay() {
    DriverChooser chooser;
    if (Game().switches.selectDriver) {
        chooser = ChooseDisplayDriver;
    }
    if (GetPlatform().InitDisplay(GetSettings().fullScreen != 0, chooser) != 0) {
        ShowDisplayFailure();
        return false;
    }
    Game().displayRan = true;
    int rate = GetPlatform().RefreshRate();
    Game().refreshRate = rate == 0 ? 60 : rate;
    return true;
}

// Takes down what StartDevices brought up, in reverse order: screen, tasks, root group,
// display (noting the mode it ran in), sound.
void StopDevices(bool soundStarted) {
    GameState& g = Game();
    if (g.screen) {
        g.screen->Destroy();
        g.screen = nullptr;
    }
    FreeActLevels();
    DestroyScreen();
    g.displayFullScreen = GetPlatform().IsFullScreen();
    GetPlatform().ReleaseDisplay();
    if (soundStarted) {
        ShutdownSound();
    }
}

// The message speeds with their check marks, and the screen with the drawing speed's
// check mark. (The sound's switches and volumes apply as each sound starts.)
bool ApplyStartSettings() {
    const SettingsRecord& settings = GetSettings();
    SetTextSpeed(MessageWaitIndex(settings.messageWait));
    SetAutoSpeed(MessageSkipIndex(settings.messageSkip));
    if (!CreateScreenSurface(settings.skipFrame)) {
        ShowDisplayFailure(); // the screen's back buffer is part of the display
        return false;
    }
    // The screen draws no pointer of its own: the window keeps the standard arrow.
    CheckDrawingSpeed(Game().menu, settings.skipFrame);
    return true;
}

// What the sound device plays through: the platform's audio output.
SoundOutput& PlatformAudio() {
    static PlatformSoundOutput output;
    return output;
}

// Brings up sound and input and applies the settings; false (with sound stopped again
// when it had started) when one of them failed. With no audio to open sound is only
// unavailable and the game runs silent; a device that fails to start has shown its box.
bool StartSoundAndInput(bool& soundStarted) {
    soundStarted =
        InitSound(SoundParametersFor(GetSettings(), Game().switches), &PlatformAudio()) == 0;
    if (!soundStarted) {
        return false;
    }
    // The input layer tells the player itself when it fails.
    return GetInputDevice().Init() && ApplyStartSettings();
}

} // namespace

SoundParameters SoundParametersFor(const SettingsRecord& settings, const Switches& switches) {
    return SoundParameters::FromSettings(settings, switches.noSound);
}

std::string InstanceLockPath(const std::string& folder) {
    return folder + "/velmor.lock";
}

int StartDevices(bool& fatal) {
    StartActPool();
    SetDoFrameHook(DoFrame);
    if (!StartDisplay()) {
        FreeActLevels();
        return 1;
    }
    if (Game().switches.noMmx) {
        DxDraw::SetPairEngine(DxDraw::PairEngine::None); // "-M": the plain blend routines
    }
    CreateRootGroup();
    bool soundStarted = false;
    if (!StartSoundAndInput(soundStarted)) {
        StopDevices(soundStarted);
        return 1;
    }
    fatal = PlayAndReport();
    StopDevices(true);
    return 0;
}

void CreateRootGroup() {
    GameState& g = Game();
    DestroyScreen(); // a root made before goes, and its screen with it
    g.rootGroup = std::make_unique<DxDraw::DxDrawGroup>();
    g.rootGroup->SetPosition(0, 0);
}

bool CreateScreenSurface(int skipFrame) {
    GameState& g = Game();
    auto screen = std::make_unique<DxDraw::DxScreenSurface32>();
    if (!screen->Create(kScreenWidth, kScreenHeight)) {
        return false;
    }
    screen->SetFrameSkip(FrameSkipFor(skipFrame));
    g.screen = g.rootGroup->AddChild(std::move(screen));
    return true;
}

bool CreateScreen(int skipFrame) {
    CreateRootGroup();
    if (!CreateScreenSurface(skipFrame)) {
        DestroyScreen();
        return false;
    }
    return true;
}

void DestroyScreen() {
    GameState& g = Game();
    if (g.screen) {
        g.screen->Destroy(); // out of the root group, which frees it
        g.screen = nullptr;
    }
    g.rootGroup.reset();
}

namespace {

// The full-screen value the settings file records: the mode the display ran in, or
// the setting itself when the display never started; and the window as it was left.
void WriteBackSettings() {
    const GameState& g = Game();
    GetSettings().window = GetPlatform().GetWindowSetup();
    SaveSettings(g.displayRan ? g.displayFullScreen : GetSettings().fullScreen != 0);
}

// From the settings to the end of the game; the exit code.
int RunWithSettings(const AppOptions& options) {
    GameState& g = Game();
    if (!LoadSettings(g.installFolder)) {
        return kExitError; // the data folder could not be made; the user was told
    }
    FileLock lock;
    FileLock::Result locked = lock.Acquire(InstanceLockPath(GetDataFolder()));
    if (locked == FileLock::Result::Held) {
        return kExitOk; // another game runs: leave at once, without a window
    }
    if (locked == FileLock::Result::Failed) {
        DebugPrint(u"main: cannot lock '%hs'; a second game is not kept out\n",
                   InstanceLockPath(GetDataFolder()));
    }
    if (!ReadSwitches(options, GetSettings())) {
        return kExitError;
    }
    g.menu = MakeMainMenu(g.switches.debugLevel);
    CheckScaling(g.menu, GetSettings().window);
    g.menu.Check(cmd::kMuteInBackground, GetSettings().muteInBackground != 0);
    g.menu.Check(cmd::kSelfVoicing, GetSettings().reading.selfVoicing != 0);
    GetPlatform().SetWindowSetup(GetSettings().window);
    GetPlatform().IgnoreControllers(GetSettings().ignoreControllers != 0);
    if (!GetPlatform().CreateMainWindow(kCaption, kScreenWidth, kScreenHeight, &g.menu,
                                        &MainAccelerators())) {
        return kExitError; // no window can be made; the backend has said why
    }
    bool fatal = false;
    int started = 1;
    {
        ScopeExit writeBack(WriteBackSettings);
        started = StartDevices(fatal);
    }
    // A device that did not start, missing game data or a game that ended through an
    // error is not a success, even though everything shut down in order.
    return started != 0 || fatal || g.dataMissing ? kExitError : kExitOk;
}

} // namespace

int RunApplication(const AppOptions& options) {
    Game() = GameState();
    GameState& g = Game();
    g.installFolder = options.gameFolder;
    g.textLog = options.textLog;
    if (!EnterFolder(g.installFolder)) {
        std::fprintf(stderr, "velmor: cannot enter the game folder '%s'\n",
                     g.installFolder.c_str());
        return kExitError;
    }
    try {
        return RunWithSettings(options);
    } catch (...) {
        ExceptionHandleT e = CurrentFatalError();
        if (!e.IsQuit()) {
            GetPlatform().MessageBox(
                Format(u"Type: %d\r\nSource: %s\r\nLine: %d\r\nPtr: %p\r\nMessage: %s", e.Type(),
                       e.Source(), e.Line(), e.Pointer(), e.Message()),
                u"ヴェルモア 体験版 Exception Error", mb::kOk | mb::kIconError);
        }
        return kExitError;
    }
}

} // namespace velmor
