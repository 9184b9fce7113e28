// Whole runs of the engine, headless: the program is started as a player would start
// it, with a replay, and judged by its exit code, trace, standard error and settings.

#include "GameRun.h"
#include "main/App.h"
#include "platform/FileLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace velmor::test;

// The brand logo clicked away, then the frames the script needs to fail: the script is
// compiled after the logo.
const std::string kToScriptFailure = kPastLogo + "frames 100\nquit\n";

class HeadlessRunTest : public GameRun {
protected:
    HeadlessRunTest() : GameRun("headless") {}

    // No game yet: each test lays out the game folder it needs.
    void SetUp() override {
        GameRun::SetUp();
        m_game = m_root / "game";
        fs::create_directories(m_game);
    }

    // A game whose scripts lie in folders beside system.saf.
    void MakeFolderGame(const std::string& start = "テスト\n") { MakeMinimalGame(m_game, start); }
};

TEST_F(HeadlessRunTest, WithoutGameDataTheRunFailsWithAMessageAndWritesEveryKey) {
    EXPECT_EQ(Play("quit\n"), 1);
    EXPECT_NE(Stderr().find("velmor: データがありません。 (searched '" + m_game.string() + "/'"),
              std::string::npos)
        << Stderr();
    EXPECT_NE(Trace().find("msgbox \"データがありません。\" -> ok"), std::string::npos) << Trace();
    std::string ini = Ini();
    int keys = 0;
    for (size_t at = 0; (at = ini.find('=', at)) != std::string::npos; ++at) {
        ++keys;
    }
    EXPECT_EQ(keys, 45) << ini; // 34, the ten bindings and IgnoreControllers
    EXPECT_NE(ini.find("MessageWait=2\n"), std::string::npos);
    EXPECT_NE(Trace().find("exit 1"), std::string::npos);
}

// What is not a regular file in the place of the game's data is data that is missing: the
// start ends with the same message, and a FIFO, whose open would wait for a writer, never
// holds it (a run that hangs is ended by the timeout and fails with 124).
TEST_F(HeadlessRunTest, AFifoADeviceOrAFolderInPlaceOfTheDataIsMissingData) {
    m_timeoutSeconds = 30;
    const auto fifo = [](const fs::path& path) {
        fs::remove_all(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    };
    const auto device = [](const fs::path& path) {
        fs::remove_all(path);
        fs::create_symlink("/dev/zero", path);
    };
    const auto folder = [](const fs::path& path) {
        fs::remove_all(path);
        fs::create_directories(path);
    };
    // The scripts and sounds packed beside system.saf in place of their folders.
    const auto archives = [this](const fs::path& game) {
        fs::remove_all(game / "script");
        Pack(game / "script.saf", {{"_start.txt", "テスト\n"},
                                   {"iv.txt", ""},
                                   {"config.xml", MinimalConfigXml()},
                                   {"brand.bmp", MinimalSystemBmp()}});
        Pack(game / "sound.saf", {{"se/a.ogg", "x"}});
    };
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cases{
        {"system_fifo", [&](const fs::path& g) { fifo(g / "system.saf"); }},
        {"system_device", [&](const fs::path& g) { device(g / "system.saf"); }},
        {"system_folder", [&](const fs::path& g) { folder(g / "system.saf"); }},
        {"start_fifo", [&](const fs::path& g) { fifo(g / "script/data/_start.txt"); }},
        {"start_device", [&](const fs::path& g) { device(g / "script/data/_start.txt"); }},
        {"start_folder", [&](const fs::path& g) { folder(g / "script/data/_start.txt"); }},
        {"script_fifo",
         [&](const fs::path& g) {
             archives(g);
             fifo(g / "script.saf");
         }},
        {"sound_fifo",
         [&](const fs::path& g) {
             archives(g);
             fifo(g / "sound.saf");
         }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        m_game = m_root / name;
        MakeFolderGame();
        spoil(m_game);
        EXPECT_EQ(Play("quit\n", "", name), 1);
        EXPECT_NE(
            Stderr().find("velmor: データがありません。 (searched '" + m_game.string() + "/'"),
            std::string::npos)
            << Diagnostics();
        EXPECT_NE(Trace().find("msgbox \"データがありません。\" -> ok"), std::string::npos);
    }
}

TEST_F(HeadlessRunTest, AShotTakenWhileTheGameRunsIsWritten) {
    // A page that waits forever keeps the game running until the replay has taken its shot.
    MakeFolderGame("テスト\n\n.LAB LOOP\n.JMP LOOP\n");
    EXPECT_EQ(Play("frames 30\nshot first\nquit\n"), 0); // into the shots folder
    EXPECT_EQ(Stderr(), "");
    std::string png = ReadFile(m_root / "shots/first.png");
    ASSERT_GT(png.size(), 8u) << Trace();
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_NE(Trace().find(" exit 0"), std::string::npos) << Trace();
    EXPECT_EQ(Trace().find("msgbox"), std::string::npos) << Trace();
}

TEST_F(HeadlessRunTest, AStartWhileAnotherProcessHoldsTheLockEndsAtOnce) {
    fs::path data = m_root / "xdg/tessaly/velmor_trial";
    fs::create_directories(data);
    velmor::FileLock running; // this test process plays the game that runs
    ASSERT_EQ(running.Acquire(velmor::InstanceLockPath(data.string())),
              velmor::FileLock::Result::Acquired);
    MakeFolderGame();
    EXPECT_EQ(Play("quit\n"), 0);
    EXPECT_EQ(Trace(), "F0 exit 0\n"); // nothing was mounted, nothing shown
    EXPECT_FALSE(fs::exists(data / "velmor.ini"));
    running.Unlock();
    EXPECT_EQ(Play("quit\n"), 0);
    EXPECT_NE(Trace().find("mount ./"), std::string::npos) << Trace();
}

TEST_F(HeadlessRunTest, AGameRunsItsScriptToTheEndAndTheSettingsSurvive) {
    MakeFolderGame();
    WriteFile(m_root / "xdg/tessaly/velmor_trial/velmor.ini",
              "[other]\nKeep=1\n[velmor]\nFullScreen=2\nMessageWait=3\nOptions=-W\n");
    EXPECT_EQ(Play("frames 10\npress F12\n"), 0);
    EXPECT_EQ(Stderr(), "");
    std::string trace = Trace();
    EXPECT_NE(trace.find("F0 mount ./"), std::string::npos) << trace;
    EXPECT_NE(trace.find(" exit 0"), std::string::npos) << trace;
    std::string ini = Ini();
    EXPECT_NE(ini.find("FullScreen=0\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("MessageWait=3\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Keep=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Options=-W"), std::string::npos) << ini;
}

TEST_F(HeadlessRunTest, DataRootFallsBackToTheDataFolderBesideTheProgram) {
    m_game = m_root / "bin";
    fs::create_directories(m_game);
    fs::path data = m_root / "data";
    MakeMinimalGame(data, "テスト\n");
    EXPECT_EQ(Play("quit\n"), 0);
    EXPECT_NE(Trace().find("mount ../data/"), std::string::npos) << Trace();
}

TEST_F(HeadlessRunTest, AMissingStartScriptIsAFatalErrorReportedOnStandardError) {
    MakeFolderGame();
    Pack(m_game / "script.saf",
         {{"iv.txt", ""}, {"config.xml", MinimalConfigXml()}, {"brand.bmp", MinimalSystemBmp()}});
    Pack(m_game / "sound.saf", {{"se/a.ogg", "x"}});
    // "-A" takes the archives although the folder has a start script.
    EXPECT_EQ(Play(kToScriptFailure, "-A"), 1);
    std::string err = Stderr();
    EXPECT_NE(err.find("Exception Error:\n    Type: 0\n  Source: script/scr_gui\n    Line: 2977\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(" Message: Script: file not found '_start.txt'\n"), std::string::npos);
    EXPECT_NE(Trace().find("debug  Message: Script: file not found '_start.txt'"),
              std::string::npos);
    EXPECT_NE(Ini().find("FullScreen=0"), std::string::npos); // written all the same
}

TEST_F(HeadlessRunTest, ASyntaxErrorEndsTheGameWithTheScriptAndLineInTheDebugOutput) {
    // The parser stops after the line break that ends ".JMP", so the reader's line
    // counter already stands on line 4.
    MakeFolderGame("テスト\n\n.JMP\n");
    EXPECT_EQ(Play(kToScriptFailure), 1);
    std::string err = Stderr();
    EXPECT_NE(err.find("Exception Error:\n    Type: 0\n  Source: _start.txt\n    Line: 4\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(" Message: syntax error\n"), std::string::npos) << err;
    EXPECT_EQ(Trace().find("msgbox"), std::string::npos); // the player sees nothing
}

TEST_F(HeadlessRunTest, BadOptionsReplaysAndResponseFilesAreRefused) {
    MakeFolderGame();
    EXPECT_EQ(Play("press NOSUCHKEY\n"), 2);
    EXPECT_NE(Stderr().find("unknown key 'NOSUCHKEY'"), std::string::npos);
    EXPECT_EQ(Play("quit\n", "--frame-ms=0"), 2);
    EXPECT_EQ(Play("quit\n", "@" + (m_root / "missing.rsp").string()), 1);
    EXPECT_NE(Trace().find("msgbox \"File not found '"), std::string::npos) << Trace();
}

} // namespace
