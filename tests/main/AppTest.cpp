// The process start, run in this process on the headless backend with a game of one
// page (it ends as soon as it starts) and a data folder of its own.
#include "main/App.h"
#include "archive/SafWriter.h"
#include "main/DriverDialog.h"
#include "main/Game.h"
#include "misc/Settings.h"
#include "platform/FileLock.h"
#include "platform/Host.h"
#include "platform/TraceSink.h"
#include "sound/Attenuation.h"
#include "sound/Sound.h"

#include "TracedPlatform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace velmor {
namespace {

// A 1 × 1 24-bit BMP.
std::string TinyBmp() {
    // Builds the BMP byte by byte in little-endian order.
    std::string b = "BM";
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            // Shifting by 8 × i takes byte i, lowest first.
            b += static_cast<char>(v >> (8 * i));
        }
    };
    // File size 58 (14 + 40 + 4), reserved 0, pixel offset 54, info size 40, width 1, height 1,
    // planes 1, 24 bits, no compression, image size 4 (3 pixel bytes padded to a 4-byte row), 2835
    // pixels per metre each way, colour counts 0, then the zero pixel row.
    for (auto [v, bytes] : std::initializer_list<std::pair<uint32_t, int>>{{14 + 40 + 4, 4},
                                                                           {0, 4},
                                                                           {14 + 40, 4},
                                                                           {40, 4},
                                                                           {1, 4},
                                                                           {1, 4},
                                                                           {1, 2},
                                                                           {24, 2},
                                                                           {0, 4},
                                                                           {4, 4},
                                                                           {2835, 4},
                                                                           {2835, 4},
                                                                           {0, 4},
                                                                           {0, 4},
                                                                           {0, 4}}) {
        put(v, bytes); // the file header, the info header and one padded pixel
    }
    return b;
}

// A display and window that fail or fall short, as machines do.
class FaultyPlatform : public TracedPlatform {
public:
    using TracedPlatform::TracedPlatform;
    bool noWindow = false;
    bool noDisplay = false;
    bool windowOnly = false; // full screen cannot be had: the display runs in a window
    // Set on any call, so a test can tell whether the start got as far as the display.
    bool displayAsked = false;

    // With noWindow set the base is never called, so no window is made and no menu is recorded.
    bool CreateMainWindow(std::u16string_view caption, int width, int height, const MenuModel* menu,
                          const AcceleratorTable* accelerators) override {
        return !noWindow &&
               TracedPlatform::CreateMainWindow(caption, width, height, menu, accelerators);
    }
    // With noDisplay set, 1 is returned without calling the base; with windowOnly set, full screen
    // is never passed on.
    int InitDisplay(bool fullScreen, const DriverChooser& chooser) override {
        displayAsked = true;
        return noDisplay ? 1 : TracedPlatform::InitDisplay(fullScreen && !windowOnly, chooser);
    }
};

// Gives each test its own root under the gtest temp folder, named after the test, and points
// XDG_DATA_HOME there, so the settings file and instance lock land in m_data. TearDown restores
// the environment and the working directory.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::path(::testing::TempDir()) /
                 ("velmor_app_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears whatever an earlier run of the same test left behind.
        fs::remove_all(m_root);
        MakeGame(m_root / "game");
        m_data = m_root / "xdg/tessaly/velmor_trial";
        fs::create_directories(m_data);
        // Saved so TearDown can restore it whatever the run changed.
        m_cwd = fs::current_path();
        const char* xdg = std::getenv("XDG_DATA_HOME");
        // nullopt marks the variable as unset, so TearDown unsets it rather than setting an empty
        // value.
        m_oldXdg = xdg ? std::optional<std::string>(xdg) : std::nullopt;
        setenv("XDG_DATA_HOME", (m_root / "xdg").c_str(), 1);
    }
    void TearDown() override {
        // The platform objects are the tests' own; this leaves no pointer to one behind.
        SetPlatform(nullptr);
        fs::current_path(m_cwd);
        if (m_oldXdg) {
            setenv("XDG_DATA_HOME", m_oldXdg->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        fs::remove_all(m_root);
    }

    // A game of one page beside its folders, with the system image, the layout file and the
    // logo the start reads.
    void MakeGame(const fs::path& game) {
        // The system folder sits beside the game and is packed into game/system.saf; the sound
        // test later adds waves to it and packs it again.
        fs::create_directories(m_root / "system");
        std::ofstream(m_root / "system/SYSTEM.bmp", std::ios::binary) << TinyBmp();
        fs::create_directories(game / "script/data");
        fs::create_directories(game / "script/sound");
        std::string error;
        // A failure returns from MakeGame only, and the SetUp that called it goes on.
        ASSERT_TRUE(SafWriter({}).Pack(m_root / "system", game / "system.saf", error)) << error;
        // A one-line start script, so the game has its single page.
        std::ofstream(game / "script/data/_start.txt") << "テスト\n";
        std::ofstream(game / "script/data/iv.txt");
        std::ofstream(game / "script/data/brand.bmp", std::ios::binary) << TinyBmp();
        fs::create_directories(game / "script/data/title");
        std::ofstream(game / "script/data/title/title.bmp", std::ios::binary) << TinyBmp();
        // The title menu's place (1, 2) is what the title clicks in the replays aim at.
        std::ofstream(game / "script/data/config.xml")
            << "<config><system><name first='a' last='b'/><title menu='1,2'/>"
               "<ending credit='0'/><chr/><chl/></system></config>";
    }

    // An empty replay gives a script with no steps.
    std::unique_ptr<FaultyPlatform> MakePlatform(const std::string& replay = "") {
        std::string error;
        auto script = ParseReplay(replay, error);
        EXPECT_TRUE(script) << error;
        return std::make_unique<FaultyPlatform>(HeadlessOptions{}, *script);
    }

    // Runs the game with the switches `args` and the settings file `ini` (none: no file).
    int Run(FaultyPlatform& platform, std::vector<std::string> args = {},
            std::optional<std::string> ini = std::nullopt) {
        // The [velmor] section header is written before the given lines; without ini no file is
        // written, so the game starts from defaults.
        if (ini) {
            std::ofstream(m_data / "velmor.ini") << "[velmor]\n" << *ini;
        }
        AppOptions options;
        // The first token stands for the program name, as argv[0] does.
        options.tokens = {"velmor"};
        options.tokens.insert(options.tokens.end(), args.begin(), args.end());
        // The trailing slash matters: the missing-data message shows the data folder as this path
        // followed by "../data/".
        options.gameFolder = (m_root / "game").string() + "/";
        // Set only for the run and reset after, so the platform can be destroyed once Run returns.
        SetPlatform(&platform);
        int code = RunApplication(options);
        SetPlatform(nullptr);
        return code;
    }

    std::string Ini() {
        // Reads the whole file; a missing file gives an empty string.
        std::ifstream in(m_data / "velmor.ini");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path m_root, m_data, m_cwd;
    std::optional<std::string> m_oldXdg;
};

TEST_F(AppTest, ASecondInstanceEndsAtOnceWithoutAWindowWhileTheFirstHoldsTheLock) {
    FileLock first;
    ASSERT_EQ(first.Acquire(InstanceLockPath(m_data.string())), FileLock::Result::Acquired);
    FileLock second;
    // Two FileLocks in this process already conflict, so the lock belongs to the handle, not the
    // process.
    EXPECT_EQ(second.Acquire(InstanceLockPath(m_data.string())), FileLock::Result::Held);

    auto platform = MakePlatform();
    // The start ends with 0 before any window or display and writes no settings.
    EXPECT_EQ(Run(*platform), 0);
    EXPECT_EQ(platform->Menu(), nullptr); // no window was made
    EXPECT_FALSE(platform->displayAsked);
    EXPECT_FALSE(fs::exists(m_data / "velmor.ini"));

    // Once the first has gone, the next start runs.
    first.Unlock();
    auto next = MakePlatform();
    EXPECT_EQ(Run(*next), 0);
    EXPECT_NE(next->Menu(), nullptr);
    EXPECT_TRUE(fs::exists(m_data / "velmor.ini"));
    // The run released its lock when it ended, so second can now take it.
    EXPECT_EQ(second.Acquire(InstanceLockPath(m_data.string())), FileLock::Result::Acquired);
}

TEST_F(AppTest, OptionsAreParsedAfterTheCommandLineAndDebugKeepsTheDebugMenu) {
    struct Case {
        std::vector<std::string> args;
        std::string options;
        int debugLevel;
    } cases[] = {
        {{}, "", 0}, {{"-D"}, "", 1}, {{"-D2"}, "-D", 1}, {{"-D"}, "-d2", 2}, {{"-Dx"}, "-W -S", 1},
    };
    for (const Case& c : cases) {
        auto platform = MakePlatform();
        EXPECT_EQ(Run(*platform, c.args, "Options=" + c.options + "\n"), 0);
        EXPECT_EQ(Game().switches.debugLevel, c.debugLevel) << c.options;
        ASSERT_NE(platform->Menu(), nullptr);
        // Item 40013 is present only when the debug level is above 0.
        EXPECT_EQ(platform->Menu()->Find(40013) != nullptr, c.debugLevel > 0) << c.options;
    }
}

TEST_F(AppTest, TheStartSettingsSetTheSpeedsAndTheirCheckMarks) {
    auto platform = MakePlatform();
    // SkipFrame=8 checks item 40007, MessageWait=3 checks 40017 and gives 400, and MessageSkip=0
    // checks none of 40022 to 40025.
    EXPECT_EQ(Run(*platform, {}, "SkipFrame=8\nMessageWait=3\nMessageSkip=0\n"), 0);
    const MenuModel& menu = *platform->Menu();
    EXPECT_TRUE(menu.Find(40007)->checked); // "８倍速"
    EXPECT_TRUE(menu.Find(40017)->checked); // text "遅い"
    for (int id = 40022; id <= 40025; ++id) {
        EXPECT_FALSE(menu.Find(id)->checked) << id; // auto index 0 has no item
    }
    EXPECT_EQ(GetSettings().messageWait, 400); // index 3
    EXPECT_EQ(GetSettings().messageSkip, 0);
    EXPECT_EQ(Game().refreshRate, 60);
    std::string ini = Ini();
    // The settings written at the end keep the values read at the start.
    EXPECT_NE(ini.find("SkipFrame=8\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("MessageWait=3\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("MessageSkip=0\n"), std::string::npos) << ini;
}

TEST_F(AppTest, TheFullScreenValueWrittenIsTheModeTheDisplayRanIn) {
    struct Case {
        std::string ini;
        std::vector<std::string> args;
        bool windowOnly;
        const char* written;
    } cases[] = {
        {"FullScreen=1\n", {}, false, "FullScreen=1\n"},
        {"FullScreen=1\n", {"-W"}, false, "FullScreen=0\n"},
        {"FullScreen=1\nOptions=-w\n", {}, false, "FullScreen=0\n"},
        {"FullScreen=1\n", {}, true, "FullScreen=0\n"},
    };
    for (const Case& c : cases) {
        auto platform = MakePlatform();
        platform->windowOnly = c.windowOnly;
        EXPECT_EQ(Run(*platform, c.args, c.ini), 0);
        // Each case's run rewrites velmor.ini, so Ini() holds that case's values.
        EXPECT_NE(Ini().find(c.written), std::string::npos) << c.ini << Ini();
    }
}

// Run with "-D" so the debug item exists; the replay clicks the title's start item and reaches the
// first page.
TEST_F(AppTest, TheMenusOpenAsTheLogoEndsAndAGameStarts) {
    // The logo plays, then the title's start item (its second slot from the menu's place
    // (1, 2)) starts a game, whose first page waits.
    auto platform = MakePlatform("until title\nframes 20\nclick 100 70\nuntil wait\n");
    EXPECT_EQ(Run(*platform, {"-D"}), 0);
    // "mount ./" shows the game data was found and mounted before the menus are checked.
    ASSERT_TRUE(platform->Traced("mount ./"));
    const MenuModel& menu = *platform->Menu();
    const std::pair<int, bool> expected[] = {
        {40003, true}, {40011, true},  {40027, true},  {40028, true},
        {40029, true}, {40010, false}, {40013, false},
    };
    for (auto [id, enabled] : expected) {
        EXPECT_EQ(menu.Find(id)->enabled, enabled) << id;
    }
}

// Raises a signal at the first trace line that holds `event`, as a `kill` arriving at that
// moment would, and notes the frame.
class SignalAt final : public TraceSink {
public:
    SignalAt(Platform& platform, std::string event, int signal)
        : m_platform(platform), m_event(std::move(event)), m_signal(signal) {}
    void TraceLine(std::string_view line) override {
        // frame < 0 makes it fire once, at the first matching line only.
        if (frame < 0 && line.find(m_event) != std::string_view::npos) {
            frame = static_cast<int64_t>(m_platform.FrameNumber());
            // std::raise runs the handler before it returns, so the quit marker is already set
            // when the frame goes on.
            std::raise(m_signal);
        }
    }
    int64_t frame = -1;

private:
    Platform& m_platform;
    std::string m_event;
    int m_signal;
};

// A signal ends the game at the next frame, before it starts, during the logo, at the title and
// on a page, as F12 does: the settings written, the global records written once a script
// run has read them, and exit code 0.
TEST_F(AppTest, ASignalEndsTheGameInOrderWhereverItArrives) {
    struct Case {
        // An empty event would never be added as a sink; the start case raises its signal itself.
        const char* at; // the trace event it arrives at; none: before the start
        int signal;
        bool globals; // whether a script run had read the global records
    } cases[] = {
        {nullptr, SIGTERM, false},
        {" logo", SIGHUP, false},
        {" title", SIGINT, true},
        {" text", SIGTERM, true}, // the page typing its message
    };
    // Handlers are installed once; ClearQuitSignal before each case removes the marker the
    // previous case left.
    InstallQuitSignals();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at ? c.at : "before the start");
        ClearQuitSignal();
        fs::remove(m_data / "velmor.ini");
        // Without the signal the replay reaches a page and then stands there until
        // --max-frames ends the run with code 2.
        HeadlessOptions options;
        // 3000 frames end the run before the replay's 5000, so a run the signal failed to stop
        // would end with code 2.
        options.maxFrames = 3000;
        std::string error;
        auto script =
            ParseReplay("until title\nframes 20\nclick 100 70\nuntil wait\nframes 5000\n", error);
        ASSERT_TRUE(script) << error;
        FaultyPlatform platform(options, *script);
        SignalAt signal(platform, c.at ? c.at : "", c.signal);
        if (c.at) {
            platform.AddTraceSink(signal);
        } else {
            // Raised before Run, so the quit marker is waiting at the start; frame 0 stands for
            // that moment.
            std::raise(c.signal);
            signal.frame = 0;
        }
        EXPECT_EQ(Run(platform), 0);
        // -1 shows --max-frames did not end the run.
        EXPECT_EQ(platform.ForcedExitCode(), -1);
        ASSERT_GE(signal.frame, 0);
        // The next frame raises the quit marker; a script run steps one last frame on its way
        // out, as it does after F12.
        EXPECT_LE(static_cast<int64_t>(platform.FrameNumber()), signal.frame + 2);
        // Quitting by signal shows no message box.
        EXPECT_FALSE(platform.Traced("msgbox"));
        // The global records are written only where a script run had read them: at the title and
        // on the page.
        EXPECT_EQ(platform.Traced("globals written"), c.globals);
        EXPECT_TRUE(fs::exists(m_data / "velmor.ini"));
        // The sink is removed before the loop's platform and sink go out of scope.
        platform.RemoveTraceSink(signal);
    }
    ClearQuitSignal();
}

TEST_F(AppTest, MissingGameDataIsAFailureThatNamesTheFolderSearched) {
    fs::remove_all(m_root / "game");
    fs::create_directories(m_root / "game");
    auto platform = MakePlatform();
    ::testing::internal::CaptureStderr();
    // An empty game folder ends the start with exit code 1, after the message box and before any
    // mount.
    EXPECT_EQ(Run(*platform), 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(platform->Traced("msgbox \"データがありません。\" -> ok"));
    EXPECT_NE(err.find("データがありません。"), std::string::npos) << err;
    // The message names the folder searched: the game folder followed by "../data/".
    EXPECT_NE(err.find((m_root / "game").string() + "/../data/"), std::string::npos) << err;
    EXPECT_FALSE(platform->Traced("mount"));
    EXPECT_TRUE(fs::exists(m_data / "velmor.ini")); // the settings are written all the same
}

// CurrentFatalError is called inside catch (...), so it turns whatever exception is in flight into
// an ExceptionHandleT. A quit keeps its own message, and a thrown int becomes "Unknown exception".
TEST(FatalErrorTest, EveryExceptionAtTheBoundaryBecomesAFatalErrorWithItsMessage) {
    ExceptionHandleT quit;
    quit.SetSource(u"main", 329);
    quit.SetMessage(ExceptionHandleT::kQuit, nullptr, u"Quit");
    const struct {
        std::function<void()> raise;
        std::u16string message;
        bool isQuit;
    } cases[] = {
        {[&] { throw quit; }, u"Quit", true},
        {[] { throw ScriptException(ScriptAbort::StepBack); },
         u"Script abort 2 outside a script run", false},
        {[] { throw TextScript::ScriptError2(7, u"bad"); }, u"Script error at line 7: bad", false},
        {[] { throw std::runtime_error("disk"); }, u"disk", false},
        {[] { throw 42; }, u"Unknown exception", false},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            // Reached only if raise returned without throwing.
            ADD_FAILURE() << "nothing raised";
        } catch (...) {
            ExceptionHandleT e = CurrentFatalError();
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_EQ(e.IsQuit(), c.isQuit);
        }
    }
}

TEST_F(AppTest, AFailedWindowOrDisplayEndsTheStartWithExitCode1) {
    auto noWindow = MakePlatform();
    noWindow->noWindow = true;
    EXPECT_EQ(Run(*noWindow, {}, "FullScreen=1\n"), 1);
    // A window that fails ends the start before the display is asked for.
    EXPECT_FALSE(noWindow->displayAsked);

    auto noDisplay = MakePlatform();
    noDisplay->noDisplay = true;
    EXPECT_EQ(Run(*noDisplay, {}, "FullScreen=1\n"), 1);
    EXPECT_TRUE(noDisplay->Traced("msgbox \"ディスプレイの初期化に失敗しました。\" -> ok"));
    // A failed display says so in a message box and ends before the game data is mounted.
    EXPECT_FALSE(noDisplay->Traced("mount"));
    // The display never ran: the setting is kept as it was.
    EXPECT_NE(Ini().find("FullScreen=1\n"), std::string::npos) << Ini();
}

TEST_F(AppTest, SelDriverLetsThePlayerChooseTheDisplayDriver) {
    auto chosen = MakePlatform("dialog press 1\n");
    EXPECT_EQ(Run(*chosen, {"--seldriver"}), 0);
    // The replayed dialog press ends the dialog with 0, and the driver trace shows driver 0
    // chosen.
    EXPECT_TRUE(chosen->Traced("F0 dialog \"ドライバの選択\" -> 0")) << chosen->lines.front();
    EXPECT_TRUE(chosen->Traced("F0 driver 0"));

    auto cancelled = MakePlatform();
    // The switch also matches in upper case; with no replay to answer the dialog, the choice is
    // -1.
    EXPECT_EQ(Run(*cancelled, {"--SELDRIVER"}), 0);
    EXPECT_TRUE(cancelled->Traced("F0 driver -1"));

    auto plain = MakePlatform();
    EXPECT_EQ(Run(*plain), 0);
    // Without the switch no dialog opens and no driver is traced.
    EXPECT_FALSE(plain->Traced("driver"));
}

TEST(DriverDialogTest, ListsTheDriversSelectsTheFirstAndEndsWithTheChoiceOrMinusOne) {
    DriverDialog dialog({u"software", u"opengl", u"vulkan"});
    EXPECT_EQ(dialog.caption, u"ドライバの選択");
    dialog.OnOpen();
    DialogControl* list = dialog.Control(DriverDialog::kDriverList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->kind, DialogControl::Kind::Combo);
    EXPECT_EQ(list->items, (std::vector<std::u16string>{u"software", u"opengl", u"vulkan"}));
    // The first driver is selected when the dialog opens.
    EXPECT_EQ(list->value, 0);
    list->value = 2;
    dialog.OnCommand(kDialogOk);
    EXPECT_TRUE(dialog.Ended());
    EXPECT_EQ(dialog.Result(), 2);

    DriverDialog cancelled({u"software"});
    cancelled.OnOpen();
    EXPECT_EQ(cancelled.Control(kDialogCancel)->text, u"ｷｬﾝｾﾙ");
    cancelled.OnCommand(kDialogCancel);
    EXPECT_EQ(cancelled.Result(), -1);

    DriverDialog empty({});
    empty.OnOpen();
    // With an empty list OK still ends the dialog, with -1.
    empty.OnCommand(kDialogOk); // nothing to choose: no index outside the list
    EXPECT_EQ(empty.Result(), -1);
}

// Watches the sound device from inside the game's frames and the platform's audio output.
class SoundWatchingPlatform : public FaultyPlatform {
public:
    using FaultyPlatform::FaultyPlatform;
    bool audioOpen = false;
    bool opened = false;
    size_t pulled = 0;
    bool availableInGame = false;
    // Set while the game runs, from PollEvents, since sound is shut down again before Run returns.
    bool wavesInGame[2] = {};
    int32_t masterInGame = 1;

    bool OpenAudio(uint32_t rate, AudioPull pull) override {
        opened = audioOpen = true;
        // Wraps the game's pull to count every frame the platform's output asks for.
        return FaultyPlatform::OpenAudio(rate, [this, pull](int16_t* out, size_t frames) {
            pulled += frames;
            pull(out, frames);
        });
    }
    void CloseAudio() override {
        audioOpen = false;
        FaultyPlatform::CloseAudio();
    }
    // Read here, inside the game's frames, while sound is up and before the platform polls its
    // events.
    void PollEvents() override {
        availableInGame = IsSoundAvailable();
        wavesInGame[0] = GetSoundDevice().StaticWave(0) != nullptr;
        wavesInGame[1] = GetSoundDevice().StaticWave(1) != nullptr;
        masterInGame = GetSoundDevice().MasterVolume();
        FaultyPlatform::PollEvents();
    }
};

// A RIFF wave of `frames` silent 16-bit stereo frames.
std::string Wave(uint32_t frames) {
    // Example: Wave(100) gives 400 data bytes and a RIFF size of 436, with a 16-byte PCM format
    // chunk for 2 channels at 22050 Hz, 88200 bytes per second, 4-byte blocks and 16 bits.
    std::string w = "RIFF";
    auto put = [&w](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            w += static_cast<char>(v >> (8 * i));
        }
    };
    put(36 + 4 * frames, 4);
    w += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(22050, 4);
    put(22050 * 4, 4);
    put(4, 2);
    put(16, 2);
    w += "data";
    put(4 * frames, 4);
    w += std::string(4 * frames, '\0');
    return w;
}

TEST_F(AppTest, SoundRunsOnThePlatformsOutputWithTheSystemWavesAndGoesBeforeThePlatform) {
    // The two waves are added to the system folder, which is then packed again so system.saf holds
    // them as static waves 0 and 1.
    std::ofstream(m_root / "system/SUBMIT.WAV", std::ios::binary) << Wave(100);
    std::ofstream(m_root / "system/CANCEL.WAV", std::ios::binary) << Wave(50);
    std::string error;
    ASSERT_TRUE(SafWriter({}).Pack(m_root / "system", m_root / "game/system.saf", error)) << error;

    auto platform = std::make_unique<SoundWatchingPlatform>(HeadlessOptions{}, ReplayScript{});
    // MainVolume=20 gives 20 × 255 / 100 = 51 before attenuation, and SoundFreq=1 gives 22050 Hz.
    EXPECT_EQ(Run(*platform, {}, "MainVolume=20\nSoundFreq=1\n"), 0);
    EXPECT_TRUE(platform->availableInGame);
    EXPECT_TRUE(platform->wavesInGame[0]);
    EXPECT_TRUE(platform->wavesInGame[1]);
    EXPECT_EQ(platform->masterInGame, VolumeToAttenuation(20 * 255 / 100));
    EXPECT_GT(platform->pulled, 0u) << "the frames pull the mix";
    // Each frame pulls its milliseconds at 22050 Hz; with a single division at the end, 10 frames
    // give 10 × 22050 × 16 / 1000 = 3528.
    EXPECT_EQ(platform->pulled, platform->FrameNumber() * 22050 * 16 / 1000)
        << "every frame's milliseconds at the rate of SoundFreq 1";
    // CloseAudio was called before Run returned, while the platform was still set.
    EXPECT_FALSE(platform->audioOpen) << "sound is shut down while the platform is there";
    EXPECT_FALSE(IsSoundAvailable());

    // "-S": the game runs without sound, and nothing is opened.
    auto silent = std::make_unique<SoundWatchingPlatform>(HeadlessOptions{}, ReplayScript{});
    // "-S" keeps sound off, so the waves are never loaded and audio is never opened.
    EXPECT_EQ(Run(*silent, {"-S"}), 0);
    EXPECT_FALSE(silent->availableInGame);
    EXPECT_FALSE(silent->wavesInGame[0]);
    EXPECT_FALSE(silent->opened);
}

TEST(SoundStartTest, FollowsTheSettingsAndTheSoundSwitch) {
    SettingsRecord s;
    const std::pair<int, uint32_t> rates[] = {
        {0, 44100}, {1, 22050}, {2, 11025}, {3, 44100}, {-1, 44100}};
    // 0, 1 and 2 give 44100, 22050 and 11025 Hz; values outside 0 to 2, such as 3 or -1, fall back
    // to 44100.
    for (auto [freq, rate] : rates) {
        s.soundFreq = freq;
        EXPECT_EQ(SoundParametersFor(s, {}).sampleRate, rate) << freq;
    }
    s.soundPriority = 1;
    s.streamSize = 8;
    Switches noSound;
    noSound.noSound = true;
    SoundParameters start = SoundParametersFor(s, noSound);
    EXPECT_FALSE(start.soundOn);
    // soundPriority 1 gives thread priority 2, and default settings give 1; the stream size passes
    // through, and 2 channels of 16 bits come whatever the settings.
    EXPECT_EQ(start.threadPriority, 2);
    EXPECT_EQ(start.streamSize, 8);
    EXPECT_EQ(start.channels, 2);
    EXPECT_EQ(start.bitsPerSample, 16);
    EXPECT_TRUE(SoundParametersFor(SettingsRecord(), {}).soundOn);
    EXPECT_EQ(SoundParametersFor(SettingsRecord(), {}).threadPriority, 1);
}

} // namespace
} // namespace velmor
