#include "act/ActTask.h"
#include "dxdraw/DxDrawGroup.h"
#include "dxdraw/DxScreenSurface32.h"
#include "lib/Text.h"
#include "main/Game.h"
#include "misc/Error.h"
#include "misc/InputState.h"
#include "misc/Settings.h"
#include "platform/font/FontList.h"
#include "script/BrandLogo.h"
#include "script/GameHooks.h"
#include "script/GameRecords.h"
#include "script/GameSaves.h"
#include "script/SaveDatabase.h"
#include "script/SceneState.h"
#include "script/ScriptStateGroup_App.h"
#include "script/SoundCues.h"
#include "script/SystemConfig.h"
#include "script/SystemImage.h"
#include "script/TitleScreen.h"
#include "sound/Sound.h"
#include "textscript/ScriptHost.h"
#include "textscript/ScriptRunState.h"
#include "textscript/VariableStore.h"

#include <cstdio>
#include <fstream>

namespace velmor {

namespace {

constexpr std::u16string_view kNoDataMessage = u"データがありません。";
// The lines the spine's errors and quit markers carry, in the engine's own numbering.
constexpr int32_t kLineNoData = 522;
constexpr int32_t kLineQuitMessage = 295; // the window was closed
constexpr int32_t kLineQuitKey = 329;     // F12

bool CanOpen(const std::string& path) {
    return std::ifstream(path, std::ios::binary).good();
}

// Without its data the game cannot start. That is a failure, not the end of a game: the
// player is told which folder was searched and the process ends with an error code.
[[noreturn]] void ReportMissingData(GameState& g) {
    std::string searched = "'" + g.installFolder + "'";
    if (g.dataRoot != "./") {
        searched += " and '" + g.installFolder + g.dataRoot + "'";
    }
    GetPlatform().MessageBox(kNoDataMessage, u"エラー", mb::kOk | mb::kIconError);
    // Straight to standard error: a debug line is cut at 127 characters, a path is not.
    std::fprintf(stderr, "velmor: %s (searched %s)\n", Utf16ToUtf8(kNoDataMessage).c_str(),
                 searched.c_str());
    g.dataMissing = true;
    RaiseError(u"main", kLineNoData, ExceptionHandleT::kQuit, nullptr, kNoDataMessage);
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
        ReportMissingData(g);
    }
    GetPlatform().Trace("mount", g.dataRoot);
}

// The global records are kept in save.dat between runs: read when a script run starts and
// written when it ends, so that the pages read, the prologue, the unlocked scenes and
// pictures and the names outlive the run and the process. Without a data folder (a test of
// the spine) they stay in memory.
GlobalSaveData& KeptGlobals() {
    static GlobalSaveData globals;
    return globals;
}

ScriptStateGroup_App* RunningGroup() {
    return dynamic_cast<ScriptStateGroup_App*>(TextScript::RunState().currentGroup);
}

void ReadGlobals() {
    GameRecords& records = GetGameRecords();
    GlobalSaveData& data = KeptGlobals();
    // A first start writes the engine's defaults: the names config.xml gave.
    data.common.names = records.names;
    data.common.readPages = records.readPages.Bytes();
    data.common.lastSlot = LastSaveSlot();
    if (!GetDataFolder().empty()) {
        GetSaveDatabase().LoadGlobals(data);
    }
    LastSaveSlot() = data.common.lastSlot;
    records.names = data.common.names;
    records.readPages.Bytes() = data.common.readPages;
    records.album.Clear();
    for (const std::u16string& name : data.album) {
        records.album.Add(name);
    }
    if (ScriptStateGroup_App* group = RunningGroup()) {
        group->SceneList().Clear();
        for (const std::u16string& name : data.scenes) {
            group->SceneList().Add(name);
        }
    }
}

void WriteGlobals() {
    GameRecords& records = GetGameRecords();
    GlobalSaveData& data = KeptGlobals();
    data.common.names = records.names;
    data.common.readPages = records.readPages.Bytes();
    data.common.lastSlot = LastSaveSlot();
    data.album = records.album.Names();
    if (ScriptStateGroup_App* group = RunningGroup()) {
        data.scenes = group->SceneList().Names();
    }
    if (!GetDataFolder().empty()) {
        GetSaveDatabase().SaveGlobals(data);
    }
}

// The game's side of a script run: its group, the title screen, the global records read at
// the start and written at the end, and the restore of a saved game.
class GameScriptHost : public TextScript::ScriptHost {
public:
    IArchive* ScriptArchive() override { return Game().scriptArchive.Get(); }
    std::unique_ptr<TextScript::ScriptStateGroup> MakeGroup() override {
        return std::make_unique<ScriptStateGroup_App>();
    }
    void BeginScript() override {
        GetGameRecords().history.Clear();
        ReadGlobals();
        m_globalsRead = true;
        EnableTitleMenus(Game().menu);
    }
    int ShowTitle() override { return velmor::ShowTitle(); }
    void BeginGame() override {
        GetSceneState() = SceneState{};
        EnableGameMenus(Game().menu);
    }
    // The scene, the variables and the empty history of the slot; the run restores the
    // screen and the sounds from the scene when it starts.
    int32_t LoadSlot(int slot) override { return LoadSavedGame(slot); }
    void SetPrologueSeen() override { MarkPrologueSeen(); }
    void EndScript() override {
        // A run that failed before the records were read has nothing to write, and must
        // not cover its own error with the save file's.
        if (m_globalsRead) {
            WriteGlobals();
        }
        GetGameRecords().history.Clear();
        GetSceneState() = SceneState{};
    }

private:
    bool m_globalsRead = false;
};

// What the game layer reaches in the spine: the view tree, the scripts' pictures, the
// menu and the load request.
void InstallGameHooks(GameState& g) {
    GameHooks hooks;
    hooks.root = g.screen; // the scene and the boxes are drawn into its back buffer
    hooks.scriptArchive = g.scriptArchive.Get();
    hooks.pageWaitMenus = [](bool waiting, bool replay) {
        SetPageWaitMenus(Game().menu, waiting, replay);
    };
    hooks.sceneReplayMenus = [](bool replaying) { SetSceneReplayMenus(Game().menu, replaying); };
    hooks.requestLoad = [](int slot) {
        Game().loadSlot = slot;
        Game().menuRequest = MenuRequest::Load;
    };
    hooks.chosenLoadSlot = [] { return Game().loadSlot; };
    hooks.loadDialog = [] {
        const int slot = OpenSaveLoadDialog(SaveLoadDialog::Mode::Load);
        if (slot >= 0) {
            Game().loadSlot = slot;
        }
        return slot;
    };
    hooks.menuCommand = [](int command) { RunCommand(command); };
    SetGameHooks(hooks);
}

int PlayScript(std::u16string_view name, int mode) {
    GameScriptHost host;
    GameState& g = Game();
    ++g.scriptRuns;
    try {
        int next = TextScript::RunScriptFile(name, mode, host);
        --g.scriptRuns;
        return next;
    } catch (...) {
        --g.scriptRuns;
        throw;
    }
}

// Everything between mounting and releasing; an exception leaves it to RunGame's
// release step.
void PlayGame(GameState& g) {
    SetSoundArchive(g.soundArchive.Get());
    if (IsSoundAvailable()) {
        LoadStaticWave(0, g.systemArchive.Get(), u"SUBMIT.WAV");
        LoadStaticWave(1, g.systemArchive.Get(), u"CANCEL.WAV");
    }
    LoadSystemImage(g.systemArchive.Get());
    g.fontList = ListJapaneseFonts();
    ApplyMasterVolume();
    LastSaveSlot() = -1;
    GetGameRecords().readPages.Clear();
    LoadSystemConfig(g.scriptArchive.Get());
    InstallGameHooks(g);

    GreyScriptMenus(g.menu);
    SetLogoMenus(g.menu, true);
    ShowBrandLogo();
    SetLogoMenus(g.menu, false);

    int mode = 0;
    do {
        GreyScriptMenus(g.menu);
        mode = PlayScript(u"_start.txt", mode);
        StopAllSounds();
    } while (mode != 0);
}

void ReleaseGame(GameState& g) {
    SetGameHooks(GameHooks{});
    g.fontList.clear();
    ReleaseSystemImage();
    TextScript::ClearVariables(TextScript::LiveVariables());
    TextScript::ClearVariables(TextScript::SnapshotStore());
    StopAllSounds();
    SetSoundArchive(nullptr);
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
                RaiseError(u"main", kLineQuitMessage, ExceptionHandleT::kQuit, nullptr, u"Quit");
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
        // Only a running script can be unwound; elsewhere (the brand logo) the request
        // has nothing to act on and is dropped, and the screen goes on as it would.
        if (g.scriptRuns > 0) {
            throw ScriptException(request - 1);
        }
        g.loadSlot = -1;
    }

    InputState& input = GetInputState();
    SampleInput(input);
    if (input.held & kQuitBit) {
        RaiseError(u"main", kLineQuitKey, ExceptionHandleT::kQuit, nullptr, u"Quit");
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
