// The sample game headless, driven by the keyboard alone: the logo, the title and its
// submenus, the manual, the page wait's buttons, the backlog and an in-text choice, with no
// pointer at all. The trace shows what each screen did; the shots that a lit item looks as
// it does under the mouse.

#include "GameRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::test;

class KeyboardReplayTest : public GameRun {
protected:
    KeyboardReplayTest() : GameRun("keyboard") {}
};

std::string Press(const std::string& key, int frames = 3) {
    return "press " + key + "\nframes " + std::to_string(frames) + "\n";
}

TEST_F(KeyboardReplayTest, TheKeysAloneStartANewGameAndReachItsFirstChoice) {
    // Enter passes the logo; on the title the first cursor key lights "はじめから".
    std::string r = Press("ENTER") + Press("ENTER") + Press("ENTER") + "frames 40\n";
    r += "shot title\n" + Press("DOWN") + "shot keylit\n";
    r += Press("UP") + Press("ENTER", 5) + Press("RIGHT") + Press("ESCAPE", 5); // the manual
    r += Press("DOWN") + Press("DOWN") + Press("DOWN") + Press("ENTER", 5);     // settings
    r += Press("ESCAPE", 5);                                                    // back
    r += Press("TAB") + "shot tabbed\n" + Press("ENTER") + "until wait\n";
    // At the page wait: Enter goes on, Down lights the history button and Enter opens it,
    // Escape closes it; then Down passes the hidden skip button to auto mode's, which Enter
    // switches on, down to the first choice.
    r += Press("ENTER") + "until wait\n" + Press("DOWN") + Press("ENTER", 10) +
         Press("ESCAPE", 10) + Press("DOWN") + Press("ENTER") + "until choice\nframes 5\n" +
         Press("DOWN") + Press("ENTER", 10) + "quit\n";
    r = "move 0 0\n" + r; // the pointer rests in the corner, over nothing
    ASSERT_EQ(Play(r, "-S"), 0) << Diagnostics();

    EXPECT_EQ(Events({"logo", "title", "manual", "auto", "chose"}),
              (std::vector<std::string>{"logo", "title", "title-item 0", "manual 1", "manual 2",
                                        "title-item 3", "title-item 1", "auto on", "auto off",
                                        "chose 1"}));
    EXPECT_NE(m_trace.find(" backlog "), std::string::npos) << m_trace;
    // The lit "はじめから" looks as it does under the mouse, and only it changed.
    const Place start = TitleItem(TitleScreen::kStart);
    EXPECT_NE(ShotPixel("keylit", start.x, start.y), ShotPixel("title", start.x, start.y));
    EXPECT_EQ(ShotPixel("tabbed", start.x, start.y), ShotPixel("keylit", start.x, start.y));
    const Place load = TitleItem(TitleScreen::kLoad);
    EXPECT_EQ(ShotPixel("keylit", load.x, load.y), ShotPixel("title", load.x, load.y));
}

TEST_F(KeyboardReplayTest, AKeyLitTitleItemLooksAsTheMouseLightsIt) {
    const Place start = TitleItem(TitleScreen::kStart);
    const std::string r = kToTitle + "frames 30\n" + Move(start) + "frames 3\nshot hover\n" +
                          Move(kBackground) + "frames 3\n" + Press("DOWN") + "shot keys\n" +
                          Press("ESCAPE") + "shot escaped\nquit\n";
    ASSERT_EQ(Play(r, "-S"), 0) << Diagnostics();
    for (int dy : {-12, 0, 12}) {
        for (int dx : {-100, -40, 0, 40, 100}) {
            EXPECT_EQ(ShotPixel("keys", start.x + dx, start.y + dy),
                      ShotPixel("hover", start.x + dx, start.y + dy))
                << dx << "," << dy;
        }
    }
    // Escape leaves nothing on the main menu: the light stays.
    EXPECT_EQ(ShotPixel("escaped", start.x, start.y), ShotPixel("keys", start.x, start.y));
    EXPECT_EQ(Events({"title-item"}), std::vector<std::string>{});
}

} // namespace
