// A script that jumps in a circle and never reaches a page wait: the engine still steps
// frames, so the replay's F12 ends it in order and the frame limit ends it with its
// exit code, instead of a process that only a signal stops.

#include "MinimalGameData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class EndlessScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::path(::testing::TempDir()) /
                 ("velmor_endless_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        m_game = m_root / "game";
        // The system archive the start needs, and the scripts and sounds as folders.
        WriteFile(m_root / "pack/SYSTEM.bmp", velmor::test::MinimalSystemBmp());
        std::string pack = std::string(VELMOR_BIN_DIR) + "/saf pack " + (m_root / "pack").string() +
                           " " + (m_game / "system.saf").string();
        fs::create_directories(m_game);
        ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
        WriteFile(m_game / "script/data/_start.txt", "\n.LAB LOOP\n.JMP LOOP\n");
        WriteFile(m_game / "script/data/iv.txt", "");
        WriteFile(m_game / "script/data/config.xml", velmor::test::MinimalConfigXml());
        WriteFile(m_game / "script/data/brand.bmp", velmor::test::MinimalSystemBmp());
        WriteFile(m_game / "script/data/title/title.bmp", velmor::test::MinimalSystemBmp());
        fs::create_directories(m_game / "script/sound");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Runs velmor headless with `replay`; returns its exit code. `timeout` ends a run
    // that hangs, which then fails with the code 124.
    int Run(const std::string& replay, const std::string& options = "") {
        WriteFile(m_root / "replay.txt", replay);
        std::string cmd = "XDG_DATA_HOME=" + (m_root / "xdg").string() + " timeout 120 " +
                          VELMOR_BIN_DIR + "/velmor --headless --game=" + m_game.string() +
                          " --replay=" + (m_root / "replay.txt").string() +
                          " --trace=" + (m_root / "trace.txt").string() + " " + options +
                          " </dev/null 2>" + (m_root / "stderr.txt").string();
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Trace() { return ReadFile(m_root / "trace.txt"); }
    std::string Ini() { return ReadFile(m_root / "xdg/tessaly/velmor_trial/velmor.ini"); }

    fs::path m_root;
    fs::path m_game;
};

// The title's start item lies in its second slot from the menu's place (1, 2); the script
// loops from the frame after it is chosen.
constexpr const char* kStart = "until title\nframes 20\nclick 100 70\n";

TEST_F(EndlessScriptTest, TheReplaysQuitEndsTheLoopInOrder) {
    for (const char* end : {"frames 30\nquit\n", "frames 30\npress F12\n"}) {
        const std::string replay = std::string(kStart) + end;
        fs::remove_all(m_root / "xdg");
        EXPECT_EQ(Run(replay), 0) << replay;
        std::string trace = Trace();
        EXPECT_NE(trace.find("mount ./"), std::string::npos) << trace;
        EXPECT_NE(trace.find("title-item"), std::string::npos) << replay << trace;
        EXPECT_NE(trace.find(" exit 0"), std::string::npos) << replay << trace;
        EXPECT_NE(Ini().find("FullScreen="), std::string::npos) << "the settings were written";
    }
}

TEST_F(EndlessScriptTest, TheFrameLimitEndsTheLoopWithItsCode) {
    EXPECT_EQ(Run(std::string(kStart) + "frames 1000000\n", "--max-frames=2000"), 2);
    EXPECT_NE(Trace().find("title-item"), std::string::npos) << Trace();
    EXPECT_NE(Trace().find(" exit 2"), std::string::npos)
        << Trace().substr(Trace().size() > 400 ? Trace().size() - 400 : 0);
    EXPECT_NE(Ini().find("FullScreen="), std::string::npos);
}

} // namespace
