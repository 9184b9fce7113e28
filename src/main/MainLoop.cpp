#include "act/ActTask.h"
#include "dxdraw/DxDrawGroup.h"
#include "dxdraw/DxScreenSurface32.h"
#include "lib/Text.h"
#include "main/Game.h"
#include "main/PendingParts.h"
#include "misc/Error.h"
#include "misc/InputState.h"
#include "misc/Settings.h"
#include "platform/font/FontList.h"
#include "textscript/ScriptHost.h"
#include "textscript/VariableStore.h"

#include <fstream>

namespace velmor {

namespace {

bool CanOpen(const std::string& path) {
    return std::ifstream(path, std::ios::binary).good();
}

void MountArchives(GameState& g) {
    g.dataRoot = CanOpen("system.saf") ? "./" : "../data/";
    g.systemArchive = CreateSafArchive(Utf8ToUtf16(g.dataRoot + "system.saf"));
    if (CanOpen(g.dataRoot + "script/data/_start.txt") && !g.switches.alwaysArchives) {
        g.scriptArchive = CreateDirArchive(Utf8ToUtf16(g.dataRoot + "script/data"));
        g.soundArchive = CreateDirArchive(Utf8ToUtf16(g.dataRoot + "script/sound"));
    } else {
        g.scriptArchive = CreateSafArchive(Utf8ToUtf16(g.dataRoot + "script.saf"));
        g.soundArchive = CreateSafArchive(Utf8ToUtf16(g.dataRoot + "sound.saf"));
    }
    if (!g.systemArchive || !g.scriptArchive || !g.soundArchive) {
        RaiseError(u"main", 522, ExceptionHandleT::kQuit, nullptr, u"データがありません。");
    }
    GetPlatform().Trace("mount", g.dataRoot);
}

// FIXME: the game's own group, title screen, save slots and backlog come with the
// game layer; until then the script plays from its first page on an empty screen.
class GameScriptHost : public TextScript::ScriptHost {
public:
    IArchive* ScriptArchive() override { return Game().scriptArchive.Get(); }
    void BeginScript() override { EnableTitleMenus(Game().menu); }
    void BeginGame() override { EnableGameMenus(Game().menu); }
};

int PlayScript(std::u16string_view name, int mode) {
    GameScriptHost host;
    return TextScript::RunScriptFile(name, mode, host);
}

// Everything between mounting and releasing; an exception leaves it to RunGame's
// release step.
void PlayGame(GameState& g) {
    if (SoundAvailable()) {
        PreloadSystemWaves(g.systemArchive.Get());
    }
    LoadSystemImage(g.systemArchive.Get());
    g.fontList = ListJapaneseFonts();
    SetMasterVolume(GetSettings().mainVolume * 255 / 100);
    ResetGlobalSaveState();
    LoadSystemConfig(g.scriptArchive.Get());

    GreyScriptMenus(g.menu);
    SetLogoMenus(g.menu, true);
    RunBrandLogo();
    SetLogoMenus(g.menu, false);

    int mode = 0;
    do {
        GreyScriptMenus(g.menu);
        mode = PlayScript(u"_start.txt", mode);
        StopSoundChannels();
    } while (mode != 0);
}

void ReleaseGame(GameState& g) {
    g.fontList.clear();
    ReleaseSystemImage();
    TextScript::ClearVariables(TextScript::LiveVariables());
    TextScript::ClearVariables(TextScript::SnapshotStore());
    StopSoundChannels();
    g.systemArchive.Reset();
    g.scriptArchive.Reset();
    g.soundArchive.Reset();
}

// Draws the view tree; with the automatic drawing speed, a picture that took n × 16 ms
// is followed by n frames that draw nothing.
void DrawFrame(GameState& g) {
    if (!g.rootGroup) {
        return;
    }
    uint32_t start = GetPlatform().Milliseconds();
    DxDraw::DrawContext ctx;
    ctx.present = true;
    g.rootGroup->Draw(ctx);
    if (GetSettings().skipFrame == 0 && g.screen->GetFrameSkipCount() == g.screen->GetFrameSkip()) {
        uint32_t elapsed = GetPlatform().Milliseconds() - start;
        g.screen->SetFrameSkip(static_cast<int32_t>(elapsed / 16));
    }
}

} // namespace

GameState& Game() {
    static GameState state;
    return state;
}

void RunGame() {
    GameState& g = Game();
    MountArchives(g);
    try {
        PlayGame(g);
    } catch (...) {
        ReleaseGame(g);
        throw;
    }
    ReleaseGame(g);
}

void PumpMessages() {
    Platform& p = GetPlatform();
    for (;;) {
        WindowMessage message;
        while (p.NextMessage(message)) {
            HandleWindowMessage(message);
            if (Game().quit) {
                RaiseError(u"main", 295, ExceptionHandleT::kQuit, nullptr, u"Quit");
            }
        }
        Game().active = p.IsActive();
        if (Game().active) {
            return;
        }
        // Inactive: the game stands still here, polling for messages.
        p.WaitForEvents();
        p.PollEvents();
        p.ShowFrame();
    }
}

void DoFrame() {
    GameState& g = Game();
    Platform& p = GetPlatform();
    // The window's events first; then the picture the last frame drew is shown, and stays
    // on screen while this frame makes the next.
    p.PollEvents();
    p.ShowFrame();
    PumpMessages();

    if (g.menuRequest != MenuRequest::None) {
        int request = static_cast<int>(g.menuRequest);
        g.menuRequest = MenuRequest::None;
        throw ScriptException(request - 1);
    }

    InputState& input = GetInputState();
    SampleInput(input);
    if (input.held & kQuitBit) {
        RaiseError(u"main", 329, ExceptionHandleT::kQuit, nullptr, u"Quit");
    }

    RunActLevels(0, 1);
    if (g.rootGroup) {
        g.rootGroup->Tick();
    }
    RunActLevels(2, 2);
    DrawFrame(g);
    RunActLevels(3, 4);

    RunActLevels(5, 14);
    RunActLevels(15, 15);
}

} // namespace velmor
