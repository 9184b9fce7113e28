#include "main/App.h"

#include "act/ActTask.h"
#include "act/Wait.h"
#include "dxdraw/BlendRoutines.h"
#include "dxdraw/DxDrawGroup.h"
#include "dxdraw/DxScreenSurface32.h"
#include "lib/Text.h"
#include "main/Game.h"
#include "misc/Debug.h"
#include "misc/Error.h"
#include "misc/Settings.h"
#include "platform/InputDevice.h"

#include <cstdio>
#include <exception>
#include <unistd.h>

namespace velmor {

namespace {

constexpr double kKeyRepeatInterval = 1.0 / 60;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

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

// Runs the game and reports a fatal error as debug lines; true when one ended it.
bool PlayAndReport() {
    try {
        RunGame();
    } catch (const ExceptionHandleT& e) {
        if (!e.IsQuit()) {
            WriteExceptionLines(e);
            return true;
        }
    } catch (const std::exception& e) {
        // Nothing of the engine raises these on purpose (an allocation that failed, a
        // library's error): report them as a fatal error rather than crash.
        ExceptionHandleT wrapped;
        wrapped.SetSource(u"main", 0);
        wrapped.SetMessage(ExceptionHandleT::kError, nullptr, Utf8ToUtf16(e.what()));
        WriteExceptionLines(wrapped);
        return true;
    }
    return false;
}

} // namespace

int StartDevices(bool& fatal) {
    GameState& g = Game();
    SettingsRecord& settings = GetSettings();
    StartActPool();
    SetDoFrameHook(DoFrame);
    // FIXME: the display device, the root group, the screen surface and the sound
    // device come with the graphics, platform and sound work.
    GetPlatform().SetFullScreen(settings.fullScreen != 0);
    if (g.switches.noMmx) {
        DxDraw::SetPairEngine(DxDraw::PairEngine::None); // "-M": the plain blend routines
    }
    if (!GetInputDevice().Init(kKeyRepeatInterval)) {
        FreeActLevels();
        return 1;
    }
    g.drawingSpeed = settings.skipFrame;
    if (!CreateScreen(settings.skipFrame)) {
        FreeActLevels();
        return 1;
    }

    fatal = PlayAndReport();

    // The screen goes first, then the tasks, then the root group.
    g.screen->Destroy();
    g.screen = nullptr;
    FreeActLevels();
    DestroyScreen();
    return 0;
}

bool CreateScreen(int skipFrame) {
    GameState& g = Game();
    g.rootGroup = NewView<DxDraw::DxDrawGroup>();
    g.rootGroup->SetPosition(0, 0);
    g.screen = NewView<DxDraw::DxScreenSurface32>();
    if (!g.screen->Create(kScreenWidth, kScreenHeight)) {
        DestroyScreen();
        return false;
    }
    // The screen draws one frame in n + 1; automatic starts by drawing every other frame
    // until the first picture has been timed.
    g.screen->SetFrameSkip(skipFrame == 0 ? 1 : skipFrame - 1);
    g.rootGroup->AddChild(g.screen);
    return true;
}

void DestroyScreen() {
    GameState& g = Game();
    if (g.screen) {
        g.screen->Destroy();
        g.screen = nullptr;
    }
    if (g.rootGroup) {
        g.rootGroup->Destroy();
        g.rootGroup = nullptr;
    }
}

int RunApplication(const AppOptions& options) {
    Game() = GameState();
    GameState& g = Game();
    g.installFolder = options.gameFolder;
    if (chdir(g.installFolder.c_str()) != 0) {
        std::fprintf(stderr, "velmor: cannot enter the game folder '%s'\n",
                     g.installFolder.c_str());
        return kExitError;
    }
    try {
        if (!LoadSettings(g.installFolder)) {
            return kExitError; // the data folder could not be made; the user was told
        }
        if (!ReadSwitches(options, GetSettings())) {
            return kExitError;
        }
        bool fatal = false;
        StartDevices(fatal);
        SaveSettings(GetPlatform().IsFullScreen());
        // A game that ended through an error is not a success, even though it shut
        // down in order.
        return fatal ? kExitError : kExitOk;
    } catch (const ExceptionHandleT& e) {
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
