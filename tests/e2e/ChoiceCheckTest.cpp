// velmor-script check on a choice longer than the game shows: the scenario writer hears
// which of its lines no player can reach.

#include "GameRun.h"
#include "lib/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

using namespace velmor::test;

class ChoiceCheckTest : public GameRun {
protected:
    ChoiceCheckTest() : GameRun("choice_check") {}
};

TEST_F(ChoiceCheckTest, CheckWarnsOfTheSelLinesAChoiceNeverShows) {
    const std::filesystem::path game = m_root / "game";
    WriteFile(game / "script/data/iv.txt", "");
    // Three items are shown; the fourth and fifth lines never are. A run of three is fine.
    const std::string script = ".SEL A 一つ\n.SEL B 二つ\n.SEL C 三つ\n.SEL D 四つ\n.SEL E 五つ\n"
                               "\n.LAB A\n.SEL B 二つ\n.SEL C 三つ\n.SEL D 四つ\n"
                               "\n.LAB B\n\n.LAB C\n\n.LAB D\n\n.LAB E\n";
    WriteFile(game / "script/data/_start.txt",
              velmor::Utf16ToCp932(velmor::Utf8ToUtf16(script)).value_or(""));
    const std::string cmd = std::string(VELMOR_BIN_DIR) + "/velmor-script check " + game.string();
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
        out.push_back(char(c));
    }
    const int status = pclose(pipe);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    // The line an editor shows for the run's first .SEL.
    EXPECT_EQ(out, "_start.txt(1): warning: the choice here has 5 .SEL lines; only the first 3 "
                   "are shown\n");
}

} // namespace
