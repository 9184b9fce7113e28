// A script that jumps in a circle and never reaches a page wait: the engine still steps
// frames, so the replay's F12 ends it in order and the frame limit ends it with its
// exit code, instead of a process that only a signal stops.

#include "GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using namespace velmor::test;

class EndlessScriptTest : public GameRun {
protected:
    EndlessScriptTest() : GameRun("endless") {}

    void SetUp() override {
        GameRun::SetUp();
        m_game = m_root / "game";
        MakeMinimalGame(m_game, "\n.LAB LOOP\n.JMP LOOP\n");
        WriteFile(m_game / "script/data/title/title.bmp", MinimalSystemBmp());
        // `timeout` ends a run that hangs, which then fails with the code 124.
        m_timeoutSeconds = 120;
    }
};

TEST_F(EndlessScriptTest, TheReplaysQuitEndsTheLoopInOrder) {
    for (const char* end : {"frames 30\nquit\n", "frames 30\npress F12\n"}) {
        const std::string replay = kMinimalGameStart + end;
        fs::remove_all(m_root / "xdg");
        EXPECT_EQ(Play(replay), 0) << replay;
        std::string trace = Trace();
        EXPECT_NE(trace.find("mount ./"), std::string::npos) << trace;
        EXPECT_NE(trace.find("title-item"), std::string::npos) << replay << trace;
        EXPECT_NE(trace.find(" exit 0"), std::string::npos) << replay << trace;
        EXPECT_NE(Ini().find("FullScreen="), std::string::npos) << "the settings were written";
    }
}

TEST_F(EndlessScriptTest, TheFrameLimitEndsTheLoopWithItsCode) {
    EXPECT_EQ(Play(kMinimalGameStart + "frames 1000000\n", "--max-frames=600"), 2);
    EXPECT_NE(Trace().find("title-item"), std::string::npos) << Trace();
    EXPECT_NE(Trace().find(" exit 2"), std::string::npos)
        << Trace().substr(Trace().size() > 400 ? Trace().size() - 400 : 0);
    EXPECT_NE(Ini().find("FullScreen="), std::string::npos);
}

} // namespace
