#include "main/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace velmor {
namespace {

TEST(CommandLineTest, SplitsAtBlanksWithQuotesAndEscapedQuotes) {
    EXPECT_EQ(SplitCommandLine("game.exe  -W\t\"a b\" x\\\"y c\\d \"\""),
              (std::vector<std::string>{"game.exe", "-W", "a b", "x\"y", "c\\d", ""}));
}

TEST(CommandLineTest, SwitchesByTheirSecondCharacterInEitherCase) {
    struct Case {
        std::vector<std::string> tokens;
        int debug;
        bool archives, noMmx, noSound, windowed, driver;
    } cases[] = {
        {{"velmor"}, 0, false, false, false, false, false},
        {{"velmor", "-a", "-m", "-s", "-w"}, 0, true, true, true, true, false},
        {{"velmor", "-D"}, 1, false, false, false, false, false},
        {{"velmor", "-d2"}, 2, false, false, false, false, false},
        {{"velmor", "-Dx"}, 1, false, false, false, false, false},
        {{"velmor", "--seldriver"}, 0, false, false, false, false, true},
        {{"velmor", "--SELDRIVERX", "-Q", "plain"}, 0, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        Switches s = ParseSwitches(c.tokens);
        EXPECT_EQ(s.debugLevel, c.debug) << c.tokens.back();
        EXPECT_EQ(s.alwaysArchives, c.archives) << c.tokens.back();
        EXPECT_EQ(s.noMmx, c.noMmx) << c.tokens.back();
        EXPECT_EQ(s.noSound, c.noSound) << c.tokens.back();
        EXPECT_EQ(s.windowed, c.windowed) << c.tokens.back();
        EXPECT_EQ(s.selectDriver, c.driver) << c.tokens.back();
    }
}

TEST(CommandLineTest, ResponseFilesAreReadInPlaceAndAMissingOneIsNamed) {
    std::string path = ::testing::TempDir() + "velmor_switches.txt";
    std::ofstream(path) << "-W \"-D2\"\n-S";
    std::string missing;
    auto tokens = ExpandResponseFiles({"velmor", "@" + path, "-A"}, missing);
    ASSERT_TRUE(tokens);
    EXPECT_EQ(*tokens, (std::vector<std::string>{"velmor", "-W", "-D2", "-S", "-A"}));

    EXPECT_FALSE(ExpandResponseFiles({"velmor", "@/no/such/file"}, missing));
    EXPECT_EQ(missing, "/no/such/file");
    std::remove(path.c_str());
}

} // namespace
} // namespace velmor
