// The message text at 150 %, set in velmor.ini before a headless run of the sample game's
// first pages: the message window grows upward and keeps its text inside its text area, a
// message longer than its lines waits for a click when the window is full and goes on from
// the top, its buttons answer where they always stand, a right click hides and a click
// shows it again, and the backlog's lines, taller, fill its rows from the last page.

#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::test;

const std::string kClick = ClickAt(kMiddle);

class TextSizeReplayTest : public GameRun {
protected:
    TextSizeReplayTest() : GameRun("textsize") {}

    // The pixels of shot `name` in the rectangle that the white text could have drawn: red
    // and green both high, which the blue panel over any picture never gives.
    int WhitePixels(const std::string& name, const RECT& r) {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t p = ShotPixel(name, x, y);
                count += ((p >> 16) & 0xFF) >= 200 && ((p >> 8) & 0xFF) >= 200;
            }
        }
        return count;
    }
};

TEST_F(TextSizeReplayTest, AtOneAndAHalfTheWindowGrowsUpwardAndTheBacklogKeepsItsRows) {
    WriteFile(m_root / "xdg/tessaly/velmor_trial/velmor.ini", "[velmor]\nTextSize=150\n");
    // Two of the narrator's pages, then Toko's, each longer than the window's four lines at
    // this size: the window hidden by a right click and shown again, the backlog opened by
    // its button, the auto button clicked.
    const std::string r = kPastLogo + kNewGameOnTitle + "until more\n" + Shot("narrator_first") +
                          kClick + "until wait\n" + Shot("narrator") + kClick + "until more\n" +
                          kClick + "until wait\n" + kClick + "until more\n" + kClick +
                          "until wait\n" + Shot("speaker") + RClickAt(kMiddle) + "frames 5\n" +
                          Shot("hidden") + kClick + "frames 5\n" + Shot("shown") +
                          Click(kHistoryButton, 5) + "shot backlog\npress ESCAPE\nframes 5\n" +
                          Click(kAutoButton) + "until text\nquit\n";
    ASSERT_EQ(Play(r), 0) << Diagnostics();
    EXPECT_NE(Ini().find("TextSize=150\n"), std::string::npos) << Ini();
    EXPECT_EQ(Events({"more"}).size(), 3u) << m_trace;

    const MessageLayout layout = MessageWindow::LayoutFor(150);
    ASSERT_EQ(layout.y, 336);
    const RECT& text = layout.textRect;
    const RECT firstLine{text.left, text.top, text.right, text.top + layout.fontHeight};
    const RECT lastLine{text.left, text.bottom - layout.fontHeight, text.right, text.bottom};
    for (const char* shot : {"narrator_first", "narrator", "speaker"}) {
        SCOPED_TRACE(shot);
        // No text in the window around its text area: above it, left of it and below it
        // (the column of buttons right of it has its pale labels).
        EXPECT_EQ(WhitePixels(shot, RECT{0, layout.y, 800, text.top}), 0);
        EXPECT_EQ(WhitePixels(shot, RECT{0, text.top, text.left, 600}), 0);
        EXPECT_EQ(WhitePixels(shot, RECT{0, text.bottom, text.right, 600}), 0);
    }
    // The first part keeps the narrator's blank first line and fills the last; the rest
    // begins on the first line.
    EXPECT_EQ(WhitePixels("narrator_first", firstLine), 0);
    EXPECT_GT(WhitePixels("narrator_first", lastLine), 0);
    EXPECT_GT(WhitePixels("narrator", firstLine), 0);
    EXPECT_GT(WhitePixels("speaker", firstLine), 0);
    // The panel reaches up to the window's new top and no further; it goes with a right
    // click and comes back as it was with the next click.
    EXPECT_TRUE(Differ("speaker", "hidden", 0, layout.y, 800, layout.y + 4));
    EXPECT_FALSE(Differ("speaker", "hidden", 0, layout.y - 40, 800, layout.y));
    EXPECT_EQ(DifferentPixels("speaker", "shown"), 0);

    const std::vector<std::string> backlog = Events({"backlog"});
    ASSERT_EQ(backlog.size(), 1u) << m_trace;
    int lines = 0, first = 0;
    ASSERT_EQ(std::sscanf(backlog[0].c_str(), "backlog %d %d", &lines, &first), 2);
    EXPECT_EQ(first, std::max(0, lines - 600 / 36));
    EXPECT_GT(lines, 16); // three long messages in lines of 15 characters
    EXPECT_FALSE(Events({"auto on"}).empty()) << m_trace;
}

} // namespace
