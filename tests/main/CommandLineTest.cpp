/*
 * Checks command-line handling in three steps that the tests keep apart. SplitCommandLine breaks
 * one string into tokens. ExpandResponseFiles replaces each "@path" token with that file's tokens,
 * or names the path it could not use. ParseSwitches reads tokens into a Switches record. The
 * response-file tests build their files in a scratch folder, and the last one expands on another
 * thread so that a blocking read fails the test instead of hanging it.
 */
#include "main/CommandLine.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor {
namespace {

TEST(CommandLineTest, SplitsAtBlanksWithQuotesAndEscapedQuotes) {
    // Traced: the double blank and the tab each just separate; "a b" stays one token; \" yields a
    // literal quote inside x"y; a backslash before any other character stays (c\d); and "" still
    // produces an empty token.
    EXPECT_EQ(SplitCommandLine("game.exe  -W\t\"a b\" x\\\"y c\\d \"\""),
              (std::vector<std::string>{"game.exe", "-W", "a b", "x\"y", "c\\d", ""}));
}

// Per the cases, -D alone gives level 1, a digit sets the level, and other trailing text ("-Dx")
// is ignored; "--SELDRIVERX", "-Q" and plain words set nothing.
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
        // Streaming the last token names the failing case in the message.
        EXPECT_EQ(s.debugLevel, c.debug) << c.tokens.back();
        EXPECT_EQ(s.alwaysArchives, c.archives) << c.tokens.back();
        EXPECT_EQ(s.noMmx, c.noMmx) << c.tokens.back();
        EXPECT_EQ(s.noSound, c.noSound) << c.tokens.back();
        EXPECT_EQ(s.windowed, c.windowed) << c.tokens.back();
        EXPECT_EQ(s.selectDriver, c.driver) << c.tokens.back();
    }
}

TEST(CommandLineTest, ResponseFilesAreReadInPlaceAndAMissingOneIsNamed) {
    const test::ScratchFolder scratch("velmor_switches");
    const std::string path = (scratch / "switches.txt").string();
    // The quotes around -D2 are removed and the newline separates like a blank; the file's tokens
    // land where the @ token stood, before -A.
    std::ofstream(path) << "-W \"-D2\"\n-S";
    std::string missing;
    auto tokens = ExpandResponseFiles({"velmor", "@" + path, "-A"}, missing);
    ASSERT_TRUE(tokens);
    EXPECT_EQ(*tokens, (std::vector<std::string>{"velmor", "-W", "-D2", "-S", "-A"}));

    // A failed expansion returns an empty result, and missing holds the path without its '@'.
    EXPECT_FALSE(ExpandResponseFiles({"velmor", "@/no/such/file"}, missing));
    EXPECT_EQ(missing, "/no/such/file");
}

// The switches setting persists, so a response file that never ends or blocks would stop
// every later start: anything but a regular file of at most 64 KiB counts as missing.
TEST(CommandLineTest, OnlyASmallRegularFileIsAResponseFile) {
    const test::ScratchFolder scratch("velmor_response");
    const std::filesystem::path& dir = scratch.Path();
    std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string fits = (dir / "fits.txt").string();
    // 65533 blanks plus "-W\n" make exactly 65536 bytes, the largest accepted; large.txt is 65539
    // bytes.
    std::ofstream(fits) << std::string(64 * 1024 - 3, ' ') << "-W\n";
    std::string large = (dir / "large.txt").string();
    std::ofstream(large) << std::string(64 * 1024, ' ') << "-W\n";
    // /dev/zero never ends, opening the FIFO blocks with no writer, a directory is not a regular
    // file, and large.txt is over the limit.
    for (const std::string& path : {std::string("/dev/zero"), fifo, dir.string(), large}) {
        SCOPED_TRACE(path);
        std::string missing;
        auto expand = std::async(std::launch::async, [&] {
            return ExpandResponseFiles({"velmor", "@" + path}, missing);
        });
        if (expand.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "blocked";
            int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); // lets the reader go on
            // The lambda holds path and missing by reference, so it must finish before the loop
            // moves on.
            expand.wait();
            ::close(fd);
        }
        EXPECT_FALSE(expand.get());
        EXPECT_EQ(missing, path);
    }
    std::string missing;
    // Accepted at exactly the limit; leading blanks yield no tokens.
    auto tokens = ExpandResponseFiles({"velmor", "@" + fits}, missing);
    ASSERT_TRUE(tokens);
    EXPECT_EQ(*tokens, (std::vector<std::string>{"velmor", "-W"}));
}

} // namespace
} // namespace velmor
