// The sample game played from the brand logo to its quiet ending with a game controller
// alone: A through the logo, the d-pad and A on the title, X for auto mode, the d-pad and
// A at each choice and route selection, B to hide and show the window, the left stick
// once. No pointer, no key: the trace shows the way the story took.

#include "GameRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::test;

class PadPlaythroughTest : public GameRun {
protected:
    PadPlaythroughTest() : GameRun("pad") {}
};

std::string Pad(const std::string& button, int times = 1) {
    std::string r;
    for (int i = 0; i < times; ++i) {
        r += "pad " + button + "\nframes 2\n";
    }
    return r;
}

TEST_F(PadPlaythroughTest, TheControllerAlonePlaysFromTheLogoToTheQuietEnding) {
    // The logo passed, "はじめから" lit and chosen.
    std::string r = Pad("a", 3) + "frames 40\n" + Pad("dpdown") + Pad("a") + "until wait\n";
    // B hides the window and shows it again; X switches auto mode on.
    r += Pad("b") + "frames 5\n" + Pad("b") + "frames 5\n" + Pad("x");
    // Each choice: the d-pad down to its item (from 0), A; auto mode again at the next wait.
    // Each route selection: the d-pad right to its button, A.
    struct Step {
        bool route;
        int index;
    };
    const Step way[] = {{false, 0}, {false, 1}, {false, 2}, {true, 3},
                        {false, 1}, {true, 1},  {false, 1}};
    bool stickUsed = false;
    for (const Step& s : way) {
        r += s.route ? "until route\nframes 5\n" : "until choice\nframes 5\n";
        if (!s.route && s.index == 2 && !stickUsed) {
            // The left stick moves as the d-pad does: pushed down and let go, three times.
            for (int i = 0; i < 3; ++i) {
                r += "padaxis lefty 30000\nframes 2\npadaxis lefty 0\nframes 2\n";
            }
            stickUsed = true;
        } else {
            r += Pad(s.route ? "dpright" : "dpdown", s.index + 1);
        }
        r += Pad("a") + (s.route ? "until wait\n" : "frames 2\n") + Pad("x");
    }
    r += "until end END1 100000\nframes 10\nquit\n";
    ASSERT_EQ(Play(r, "-S"), 0) << Diagnostics();
    std::vector<std::string> seen = Events({"title-item", "chose", "routed", "end"});
    EXPECT_EQ(seen,
              (std::vector<std::string>{"title-item 1", "chose 1", "chose 2", "chose 3", "routed 4",
                                        "chose 2", "routed 2", "chose 2", "end END1"}));
    // B hid the window at the first wait and showed it again.
    const std::vector<std::string> window = Events({"window"});
    ASSERT_GE(window.size(), 3u) << m_trace;
    EXPECT_EQ(window[1], "window close");
    EXPECT_EQ(window[2], "window open");
    EXPECT_NE(m_trace.find("また、来年ね。"), std::string::npos);
}

} // namespace
