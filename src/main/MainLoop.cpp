#include "act/ActTask.h"
#include "archive/HostFile.h"
#include "dxdraw/DxDrawGroup.h"
#include "dxdraw/DxScreenSurface32.h"
#include "lib/ScopeExit.h"
#include "lib/Text.h"
#include "main/Game.h"
#include "misc/Error.h"
#include "misc/InputState.h"
#include "misc/Settings.h"
#include "platform/Host.h"
#include "platform/font/FontList.h"
#include "script/core/GameSession.h"
#include "script/core/MenuCommands.h"
#include "script/core/SoundCues.h"
#include "script/core/SystemConfig.h"
#include "script/core/SystemImage.h"
#include "script/dialogs/SaveLoadDialog.h"
#include "script/screens/BrandLogo.h"
#include "script/screens/TitleScreen.h"
#include "script/story/GameSaves.h"
#include "script/story/ScriptStateGroup_App.h"
#include "sound/Sound.h"
#include "textscript/ScriptHost.h"
#include "textscript/ScriptRunState.h"
#include "textscript/VariableStore.h"

#include <cstdio>
#include <utility>

namespace velmor {

namespace {

constexpr std::u16string_view kNoDataMessage = u"データがありません。";
// The lines the spine's errors and quit markers carry, in the engine's own numbering.
constexpr int32_t kLineNoData = 522;
constexpr int32_t kLineQuitMessage = 295; // the window was closed
constexpr int32_t kLineQuitKey = 329;     // F12
constexpr int32_t kLineQuitSignal = 337;  // SIGTERM, SIGINT or SIGHUP

// Whether the game's data can be read at `path`: a regular file that opens. Anything else in
// its place (a FIFO, a device, a folder) counts as missing, and is found so without opening
// it in a way that could wait: an open of a FIFO blocks until a writer comes, which would
// hold the start for good.
bool CanOpen(const std::string& path) {
    return HostFile::OpenRead(path).Valid();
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

// The game's side of a script run: its group, the title screen, the global records read at
// the start and written at the end, and the restore of a saved game.
class GameScriptHost : public TextScript::ScriptHost {
public:
    GameScriptHost(GameState& g, GameSession& session) : m_game(g), m_session(session) {}

    IArchive* ScriptArchive() override { return m_game.scriptArchive.Get(); }
    std::unique_ptr<TextScript::ScriptStateGroup> MakeGroup() override {
        return std::make_unique<ScriptStateGroup_App>(m_session);
    }
    // The global records are kept in save.dat between runs: read when a script run starts
    // and written when it ends, so that the pages read, the prologue, the unlocked scenes
    // and pictures and the names outlive the run and the process. Records that could not be
    // read are not written back over the file's.
    void BeginScript() override {
        m_session.records.history.Clear();
        m_globalsRead = ReadGlobalRecords(m_session);
        EnableTitleMenus(m_game.menu);
    }
    TextScript::TitleChoice ShowTitle() override { return velmor::ShowTitle(m_session); }
    // A game starts from the title: what the title's scene replays left in the history
    // does not belong to it.
    void BeginGame() override {
        m_session.scene = SceneState{};
        m_session.records.history.Clear();
        EnableGameMenus(m_game.menu);
    }
    // The scene, the variables and the empty history of the slot; the run restores the
    // screen and the sounds from the scene when it starts.
    std::optional<int32_t> LoadChosenSave() override {
        return LoadSavedGame(m_session, m_session.loadSlot + 1);
    }
    void SetPrologueSeen() override { MarkPrologueSeen(m_session.records); }
    void EndScript() override {
        // A run that failed before the records were read has nothing to write, and must
        // not cover its own error with the save file's.
        if (m_globalsRead) {
            WriteGlobalRecords(m_session);
        }
        m_session.records.history.Clear();
        m_session.scene = SceneState{};
    }

private:
    GameState& m_game;
    GameSession& m_session;
    bool m_globalsRead = false;
};

// What the game layer reaches in the spine: the view tree, the scripts' pictures, the
// menu and the load request.
void InstallGameHooks(GameState& g, GameSession& session) {
    GameHooks& hooks = session.hooks;
    hooks.root = g.screen; // the scene and the boxes are drawn into its back buffer
    hooks.scriptArchive = g.scriptArchive.Get();
    hooks.pageWaitMenus = [&g, &session](bool waiting, bool replay) {
        SetPageWaitMenus(g.menu, waiting, replay, session.pages.CanStepBack());
    };
    hooks.sceneReplayMenus = [&g](bool replaying) { SetSceneReplayMenus(g.menu, replaying); };
    hooks.requestLoad = [&g, &session](int slot) {
        session.loadSlot = slot;
        g.menuRequest = ScriptAbort::Load;
    };
    hooks.loadDialog = [&session] {
        const int slot = OpenSaveLoadDialog(session, SaveLoadDialog::Mode::Load);
        if (slot >= 0) {
            session.loadSlot = slot;
        }
        return slot;
    };
    hooks.menuCommand = [](int command) { RunCommand(command); };
}

ScriptAbort PlayScript(GameSession& session, std::u16string_view name, ScriptAbort start) {
    GameState& g = Game();
    GameScriptHost host(g, session);
    ++g.scriptRuns;
    ScopeExit leave([&g] { --g.scriptRuns; });
    return TextScript::RunScriptFile(name, start, host);
}

// Everything between mounting and releasing; an exception leaves it to RunGame's
// release step.
void PlayGame(GameState& g, GameSession& session) {
    session.sounds.SetArchive(g.soundArchive.Get());
    if (IsSoundAvailable()) {
        for (size_t slot = 0; slot < kSystemSounds.size(); ++slot) {
            LoadStaticWave(int(slot), g.systemArchive.Get(), kSystemSounds[slot]);
        }
    }
    LoadSystemImage(session, g.systemArchive.Get());
    g.fontList = ListJapaneseFonts();
    ApplyMasterVolume();
    session.TakeConfig(LoadSystemConfig(g.scriptArchive.Get()));
    InstallGameHooks(g, session);

    GreyScriptMenus(g.menu);
    SetLogoMenus(g.menu, true);
    ShowBrandLogo(session.hooks);
    SetLogoMenus(g.menu, false);

    // Each pass starts at the title, or with the save a load chose; the game ends when a
    // pass ends with no request.
    ScriptAbort end = ScriptAbort::Title;
    do {
        GreyScriptMenus(g.menu);
        end = PlayScript(session, u"_start.txt", end);
        StopAllSounds();
    } while (end != ScriptAbort::None);
}

void ReleaseGame(GameState& g, GameSession& session) {
    session.hooks = GameHooks{};
    g.fontList.clear();
    ReleaseSystemImage(session);
    TextScript::ClearVariables(TextScript::LiveVariables());
    TextScript::ClearVariables(TextScript::SnapshotStore());
    StopAllSounds();
    session.sounds.SetArchive(nullptr);
    g.systemArchive.Reset();
    g.scriptArchive.Reset();
    g.soundArchive.Reset();
}

// Draws the view tree; with the automatic drawing speed, a picture that took n × 16 ms
// is followed by n frames that draw nothing. A frame nobody will look at (a headless run's
// between its shots) leaves its changes to the next frame that is drawn.
void DrawFrame(GameState& g) {
    if (!g.rootGroup) {
        return;
    }
    uint32_t start = GetPlatform().Milliseconds();
    DxDraw::DrawContext ctx;
    ctx.present = true;
    ctx.seen = GetPlatform().FrameSeen();
    g.rootGroup->Draw(ctx);
    if (GetSettings().skipFrame == 0 && g.screen->GetFrameSkipCount() == g.screen->GetFrameSkip()) {
        uint32_t elapsed = GetPlatform().Milliseconds() - start;
        g.screen->SetFrameSkip(static_cast<int32_t>(elapsed / 16));
    }
}

// A signal to end the program ends the game as F12 does, without the close question: the
// script run writes the global records on its way out and the start writes the settings.
void EndOnQuitSignal() {
    if (QuitSignalled()) {
        RaiseError(u"main", kLineQuitSignal, ExceptionHandleT::kQuit, nullptr, u"Quit");
    }
}

} // namespace

namespace {

// The text log of the command line, else the setting's (a relative name lies in the data
// folder), and the speech service when self-voicing is on.
void StartTextOutlets(const GameState& g, GameSession& session) {
    std::string log = g.textLog;
    if (log.empty() && !GetSettings().reading.textLog.empty()) {
        log = Utf16ToUtf8(GetSettings().reading.textLog);
        if (log[0] != '/') {
            log = GetDataFolder() + "/" + log;
        }
    }
    session.outlets.OpenLog(log);
    session.outlets.ApplySelfVoicing();
}

} // namespace

GameState& Game() {
    static GameState state;
    return state;
}

void RunGame() {
    GameState& g = Game();
    MountArchives(g);
    GameSession session(GetDataFolder());
    g.session = &session;
    StartTextOutlets(g, session);
    ScopeExit release([&] {
        ReleaseGame(g, session);
        g.session = nullptr;
    });
    PlayGame(g, session);
}

// Every frame passes here, and so does every turn of the wait while the window is inactive:
// a signal ends the game from either. One that closed a box a message opened ends it after
// that message.
void PumpMessages() {
    Platform& p = GetPlatform();
    for (;;) {
        EndOnQuitSignal();
        WindowMessage message;
        while (p.NextMessage(message)) {
            HandleWindowMessage(message);
            if (Game().quit) {
                RaiseError(u"main", kLineQuitMessage, ExceptionHandleT::kQuit, nullptr, u"Quit");
            }
            EndOnQuitSignal();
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

    if (g.menuRequest != ScriptAbort::None) {
        const ScriptAbort request = std::exchange(g.menuRequest, ScriptAbort::None);
        // Only a running script can be unwound; elsewhere (the brand logo) the request
        // has nothing to act on and is dropped, and the screen goes on as it would.
        if (g.scriptRuns > 0) {
            throw ScriptException(request);
        }
        if (g.session) {
            g.session->loadSlot = -1;
        }
    }

    InputState& input = GetInputState();
    SampleInput(input);
    if (input.held & kQuitBit) {
        RaiseError(u"main", kLineQuitKey, ExceptionHandleT::kQuit, nullptr, u"Quit");
    }
    if (input.pressed & kStepBackBit) {
        RunCommand(cmd::kStepBack); // as Ctrl+Z: asked about, taken at the next frame
    }
    if (input.pressed & kFullScreenBit) {
        RunCommand(cmd::kToggleFullScreen);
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
