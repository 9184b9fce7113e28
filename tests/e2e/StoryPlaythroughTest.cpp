// The sample game played to each of its endings, headless, by a replay that gives only
// what a player gives: clicks through the logo, the menu's text and auto speeds, the
// window's auto button, the choices and the route buttons. The trace shows the way the
// story took; the shots show the in-text choice, the route selection and a credit.

#include "GameRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::test;

// The route button named `button` ("A" … "D", "AB", "CD").
Place RoutePoint(const std::string& button) {
    return button == "A"    ? kRouteA
           : button == "B"  ? kRouteB
           : button == "C"  ? kRouteC
           : button == "D"  ? kRouteD
           : button == "AB" ? kRouteAB
                            : kRouteCD;
}

// The logo clicked away, a new game started from the title, and the fastest text and
// auto speeds from the menu.
const std::string kToNewGame =
    kPastLogo + kNewGameOnTitle + Menu(cmd::kTextFastest) + Menu(cmd::kAutoFastest);

// One step of a way through the story: an in-text choice of item `item` (from 0), or a
// route button `route`.
struct Step {
    int item = -1;
    std::string route;
};

class StoryPlaythroughTest : public GameRun {
protected:
    StoryPlaythroughTest() : GameRun("story") {}

    // The replay of a way through the story: a new game from the title, auto mode switched
    // on at the first page and again after every choice (a choice ends it), each step taken
    // when it is offered, and shots of the first choice, the first route selection and the
    // first credit.
    static std::string Replay(const std::vector<Step>& steps, const std::string& ending) {
        std::string r = kToNewGame + "until wait\n" + ClickAt(kAutoButton);
        bool choiceShot = false, routeShot = false;
        for (const Step& s : steps) {
            if (s.item >= 0) {
                r += "until choice\n" + Move(ChoiceRow(s.item)) + "frames 3\n";
                if (!choiceShot) {
                    r += "shot choice\n";
                    choiceShot = true;
                }
                // The page that asked waits again at once, in the frame of the choice.
                r += ClickAt(ChoiceRow(s.item)) + "frames 2\n";
            } else {
                r += "until route\n" + Move(RoutePoint(s.route)) + "frames 3\n";
                if (!routeShot) {
                    r += "shot route\n";
                    routeShot = true;
                }
                r += ClickAt(RoutePoint(s.route)) + "until wait\n";
            }
            r += ClickAt(kAutoButton);
        }
        r += "until end " + ending + " 100000\n";
        if (ending != "END1") {
            // The first credit whole, then each one clicked on; the music fades after the last.
            r += "until credit 1 3000\nframes 30\nshot credit\n" + ClickAt(kCorner) +
                 "until credit 2 3000\nframes 20\n" + ClickAt(kCorner) +
                 "until credit 3 3000\nframes 20\n" + ClickAt(kCorner) +
                 "until credit 4 3000\nframes 20\n" + ClickAt(kCorner) + "until volume 0 0 3000\n";
        }
        r += "frames 10\nquit\n";
        return r;
    }

    bool Has(const std::string& event) const {
        return m_trace.find(" " + event + "\n") != std::string::npos;
    }
};

TEST_F(StoryPlaythroughTest, TheTrueEndingFollowsTheBondsAndBothCluesAndRollsTheCredits) {
    const std::vector<Step> way = {{0, ""}, {0, ""},    {0, ""}, {-1, "A"},
                                   {0, ""}, {-1, "AB"}, {0, ""}};
    ASSERT_EQ(Play(Replay(way, "END")), 0) << Diagnostics();
    EXPECT_EQ(Events({"choice", "chose", "turn", "route", "end", "credit"}),
              (std::vector<std::string>{
                  "choice \"「一緒に探そう」と言う\"",
                  "chose 1",
                  "choice \"紗良の手を取る\" \"紗良の荷物を持ってあげる\"",
                  "chose 1",
                  "choice \"「四人で一緒に探そう」\" \"「おばあさんの話を聞かせて」\" "
                  "\"「先生に聞いてみよう」\"",
                  "chose 1",
                  "turn 1",
                  "route A B C D",
                  "routed 1",
                  "choice \"「弾いてみて」と頼む\" \"黙って待つ\"",
                  "chose 1",
                  "turn 2",
                  "route AB C D",
                  "routed 5",
                  "choice \"古いアルバムをめくる\" \"閉館の張り紙に従って出る\"",
                  "chose 1",
                  "end END",
                  "credit 1",
                  "credit 2",
                  "credit 3",
                  "credit 4"}));
    // The texts of the way taken: the hand held, the ramune of the random stall, the music
    // room before the library, and the true ending's last line.
    EXPECT_NE(m_trace.find("「……うん。ありがとう、湊くん」"), std::string::npos);
    EXPECT_NE(m_trace.find("ラムネ、おばあちゃんも好きだったんだ。"), std::string::npos);
    EXPECT_LT(m_trace.find("グランドピアノが月の光を浴びていた"),
              m_trace.find("五十年前の星灯祭のアルバム"));
    EXPECT_NE(m_trace.find("来年も、また一緒に弾こうね"), std::string::npos);
    EXPECT_EQ(m_trace.find("おばあちゃんの続きじゃないけど"), std::string::npos);
    // The music faded in steps to silence after the last credit.
    EXPECT_GE(Events({"volume 0 "}).size(), 40u);

    // The shots: the item under the mouse lit red, the route button under the mouse lit
    // unlike its neighbour, a credit picture.
    bool red = false;
    for (int y = 152; y < 184 && !red; y += 2) {
        for (int x = 192; x < 608 && !red; x += 2) {
            const uint32_t p = ShotPixel("choice", x, y);
            red = (p >> 16) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
        }
    }
    EXPECT_TRUE(red);
    EXPECT_NE(ShotPixel("route", 46, 397), ShotPixel("route", 232, 397));
    EXPECT_NE(ShotPixel("credit", 400, 300), 0u);
}

TEST_F(StoryPlaythroughTest, TheNormalEndingRollsTheCreditsToo) {
    const std::vector<Step> way = {{0, ""}, {0, ""}, {2, ""}, {-1, "C"}, {-1, "CD"}, {0, ""}};
    ASSERT_EQ(Play(Replay(way, "END2")), 0) << Diagnostics();
    EXPECT_EQ(Events({"turn", "route", "end", "credit 4"}),
              (std::vector<std::string>{"turn 1", "route A B C D", "routed 3", "turn 2",
                                        "route A B CD", "routed 6", "end END2", "credit 4"}));
    EXPECT_NE(m_trace.find("職員室まで行ってみたが"), std::string::npos);
    EXPECT_NE(m_trace.find("旧校舎の廊下は"), std::string::npos);
    EXPECT_NE(m_trace.find("おばあちゃんの続きじゃないけど"), std::string::npos);
}

TEST_F(StoryPlaythroughTest, TheQuietEndingHasNoCredits) {
    const std::vector<Step> way = {{0, ""}, {1, ""},   {2, ""}, {-1, "D"},
                                   {1, ""}, {-1, "B"}, {1, ""}};
    ASSERT_EQ(Play(Replay(way, "END1")), 0) << Diagnostics();
    EXPECT_EQ(Events({"route", "end", "credit"}),
              (std::vector<std::string>{"route A B C D", "routed 4", "route A B CD", "routed 2",
                                        "end END1"}));
    EXPECT_NE(m_trace.find("ちょっと！　水瀬のばか！"), std::string::npos);
    EXPECT_NE(m_trace.find("また、来年ね。"), std::string::npos);
}

TEST_F(StoryPlaythroughTest, ReturningToTheTitleDuringTheTurnBannerLeavesNothingOfIt) {
    // The three choices of the prologue, then the title asked for while the banner shows.
    std::string replay = kToNewGame + "until wait\n" + ClickAt(kAutoButton);
    for (int i = 0; i < 3; ++i) {
        replay += "until choice\n" + ClickAt(ChoiceRow(0)) + "frames 2\n" + ClickAt(kAutoButton);
    }
    replay += "until turn\nframes 40\nshot banner\n" + Menu(cmd::kReturnToTitle) +
              "frames 3\nshot after\nquit\n";
    ASSERT_EQ(Play(replay), 0) << Diagnostics();
    EXPECT_TRUE(Has(MenuEvent(cmd::kReturnToTitle)));
    EXPECT_TRUE(Events({"routed"}).empty());
    // The banner's gold lines and white caption show in the first shot; after it, the
    // band is dark (the next game's first picture has only begun to fade in).
    auto bright = [](uint32_t p) { return (p >> 16) > 100 || ((p >> 8) & 0xFF) > 100; };
    EXPECT_TRUE(bright(ShotPixel("banner", 400, 243)));
    int caption = 0;
    for (int y = 230; y < 370; y += 2) {
        for (int x = 0; x < 800; x += 4) {
            const uint32_t p = ShotPixel("banner", x, y);
            const bool white = (p >> 16) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
            caption += white && y >= 284 && y < 316;
            EXPECT_FALSE(bright(ShotPixel("after", x, y))) << x << "," << y;
        }
    }
    EXPECT_GT(caption, 0);
}

} // namespace
