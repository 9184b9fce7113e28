/*
 * Tests tracing. The platform turns each Trace call into one line, "F", the frame number, the name
 * and an optional value, and passes it to every sink currently added. PollEvents moves the frame
 * number on by one. LineList keeps the lines in memory, and FileTraceSink writes them to a file.
 */
#include "platform/TraceSink.h"
#include "platform/FileTraceSink.h"
#include "platform/headless/HeadlessPlatform.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmor {
namespace {

class LineList final : public TraceSink {
public:
    std::vector<std::string> lines;
    // The view is copied, so the stored line does not depend on the caller's buffer.
    void TraceLine(std::string_view line) override { lines.emplace_back(line); }
};

TEST(TraceTest, LinesNameTheFrameAndKeepOneEventALine) {
    HeadlessPlatform p({}, {});
    LineList sink;
    p.AddTraceSink(sink);
    p.Trace("title");
    p.PollEvents();
    // The CR LF inside the value becomes the two characters backslash and n, so one event stays
    // one line; the quotes pass through unchanged.
    p.Trace("text", "\"一行目\r\n二行目\"");
    p.Trace("page", "3");
    EXPECT_EQ(sink.lines,
              (std::vector<std::string>{"F0 title", "F1 text \"一行目\\n二行目\"", "F1 page 3"}));
}

TEST(TraceTest, EverySinkTakesEveryLineUntilItIsRemoved) {
    HeadlessPlatform p({}, {});
    LineList first, second;
    p.AddTraceSink(first);
    p.Trace("a");
    p.AddTraceSink(second);
    p.Trace("b");
    // Removing one sink leaves the others receiving.
    p.RemoveTraceSink(first);
    p.Trace("c");
    EXPECT_EQ(first.lines, (std::vector<std::string>{"F0 a", "F0 b"}));
    EXPECT_EQ(second.lines, (std::vector<std::string>{"F0 b", "F0 c"}));
}

TEST(TraceTest, TheFileSinkWritesEachLineWithALineBreak) {
    const test::ScratchFolder scratch("velmor_trace");
    const std::string path = (scratch / "trace.txt").string();
    {
        HeadlessPlatform p({}, {});
        FileTraceSink file;
        ASSERT_TRUE(file.Open(path));
        p.AddTraceSink(file);
        p.Trace("mount", "./");
        p.Trace("exit", "0");
        // Each line is flushed at once: a run that crashes keeps what it traced.
        std::ifstream early(path, std::ios::binary);
        std::stringstream text;
        text << early.rdbuf();
        // Each line ends in "\n" and is already on disk before the sink goes out of scope.
        EXPECT_EQ(text.str(), "F0 mount ./\nF0 exit 0\n");
    }
    FileTraceSink missing;
    EXPECT_FALSE(missing.Open((scratch / "no_such_folder/trace.txt").string()));
    // TraceLine on a sink whose Open failed must do nothing, not crash.
    missing.TraceLine("nothing happens without a file");
}

} // namespace
} // namespace velmor
