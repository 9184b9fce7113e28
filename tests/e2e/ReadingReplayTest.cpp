// Reading the sample game, headless, with only what a player gives: clicks on the pages
// and on the message window's buttons, a right click, the menu's return to the title. The
// trace shows the pages, their texts with the hero's names, the click waits, the pictures
// and their commits; the shots show a page being typed over its picture, the window
// hidden and back, the flash, and a title screen that keeps nothing of a cut cross-fade.

#include "GameRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::test;

// A click on the page away from the message window's buttons.
const std::string kClick = ClickAt(kMiddle);
// Low on the left: off the title's items.
constexpr Place kBottomLeft{10, 590};
// The logo clicked away and a new game started from the title.
const std::string kToNewGame = kPastLogo + kNewGameOnTitle;

class ReadingReplayTest : public GameRun {
protected:
    ReadingReplayTest() : GameRun("reading") {}

    // Whether row `y` of a shot has a near-white pixel between x0 and x1: typed text.
    bool HasText(const std::string& shot, int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = ShotPixel(shot, x, y);
            if ((p >> 16 & 0xFF) > 230 && (p >> 8 & 0xFF) > 230 && (p & 0xFF) > 230) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(ReadingReplayTest, TheFirstPagesAreTypedOverTheirPicturesAndWaitForAClick) {
    ASSERT_EQ(Play(kToNewGame + "until wait\n" + kClick + "until wait\n" + kClick +
                   "until text 3000\nframes 30\nshot typing\nuntil wait\n" + kClick +
                   "until wait\nquit\n"),
              0)
        << Diagnostics();
    EXPECT_EQ(Events({"page", "grp", "chr", "commit", "window", "text", "wait"}),
              (std::vector<std::string>{
                  "page 1",
                  "grp B010000",
                  "commit 129",
                  "window open",
                  "text \"文化祭「星灯祭」の最終日。\\n校門のアーチの向こうで、夕日が傾いていく。"
                  "\\nあと数時間で、今年のお祭りも終わりだ。\"",
                  "wait",
                  "page 2",
                  "text \"チャイムが鳴り、呼び込みの声が静かになっていく。"
                  "\\n僕、水瀬湊は、片づけの手を止めて空を見上げた。\"",
                  "wait",
                  "page 3",
                  "chr T010101",
                  "commit 17",
                  "text \"【燈子】\\n「水瀬ー！　サボってないで、こっち手伝って！"
                  "\\n　ステージ、あと三時間で始まるんだから！」\"",
                  "wait",
                  "page 4",
                  "chr T010102",
                  "commit 17",
                  "text \"【燈子】\\n「……って、紗良を見なかった？"
                  "\\n　リハーサルの時間なのに、どこにもいないの」\"",
                  "wait",
              }));
    // Half a second into page 3: the speaker's line and the start of the next are typed
    // over the classroom with Toko in the middle, the last line not yet.
    EXPECT_TRUE(HasText("typing", 462, 20, 140));                           // 【燈子】
    EXPECT_TRUE(HasText("typing", 494, 20, 200));                           // 「水瀬ー！
    EXPECT_FALSE(HasText("typing", 526, 20, 700));                          // 　ステージ、…
    EXPECT_NE(ShotPixel("typing", 400, 150), ShotPixel("typing", 60, 150)); // Toko, the wall
}

TEST_F(ReadingReplayTest, SkippingRunsOverReadPagesAndStopsAtTheFirstUnreadOne) {
    // Pages 1 to 5 are read once, then the game is played again from the title and the
    // skip button pressed at the first page.
    ASSERT_EQ(Play(kToNewGame + "until wait\n" + kClick + "until wait\n" + kClick + "until wait\n" +
                   kClick + "until wait\n" + kClick + "until wait\n" + Menu(cmd::kReturnToTitle) +
                   "until title\n" + kNewGameOnTitle + "until wait\n" + ClickAt(kSkipButton) +
                   "until wait 3000\nframes 10\n"
                   "shot stopped\nquit\n"),
              0)
        << Diagnostics();
    const long second = FrameOf("title", FrameOf(MenuEvent(cmd::kReturnToTitle)));
    const long on = FrameOf("skip on", second);
    const long off = FrameOf("skip off", on);
    ASSERT_GT(on, 0) << m_trace;
    ASSERT_GT(off, 0) << m_trace;
    // Pages 2 to 5 go by at once, about 100 ms each, with their pictures copied in place.
    EXPECT_LT(off - on, 4 * 12);
    EXPECT_EQ(FrameOf("wait", on), off);
    EXPECT_EQ(FrameOf("commit 17", on), -1);
    EXPECT_EQ(FrameOf("page 5", on) < off, true);
    EXPECT_EQ(FrameOf("page 6", on), -1);
    // The unread page waits with its text printed whole and the skip button gone.
    EXPECT_TRUE(HasText("stopped", 494, 20, 400));
    EXPECT_TRUE(HasText("stopped", 526, 20, 400));
}

TEST_F(ReadingReplayTest, AutoModeTurnsThePagesUntilALeftClick) {
    // Page 5 has no voice: its text is typed in about 75 frames, and the click lands in
    // the auto wait after it.
    ASSERT_EQ(Play(kToNewGame + "until wait\n" + ClickAt(kAutoButton) +
                   "until page 5 10000\nuntil text 3000\nframes 110\n" + kClick +
                   "frames 10\nquit\n"),
              0)
        << Diagnostics();
    const long on = FrameOf("auto on");
    const long page5 = FrameOf("page 5", on);
    ASSERT_GT(on, 0) << m_trace;
    ASSERT_GT(page5, 0) << m_trace;
    // No click wait from the auto button to page 5; a page stays at least the 1200 ms of
    // twice the auto wait (75 frames) after its text is typed (97 frames on page 2).
    const long off = FrameOf("auto off", page5);
    ASSERT_GT(off, 0) << m_trace;
    EXPECT_EQ(FrameOf("wait", on), off);
    EXPECT_GE(FrameOf("page 3", on) - FrameOf("page 2", on), 97 + 75);
    // Page 5 then waits for a click of its own.
    EXPECT_EQ(FrameOf("page 6", page5), -1);
}

TEST_F(ReadingReplayTest, ARightClickHidesTheWindowUntilTheNextClick) {
    ASSERT_EQ(Play(kToNewGame + "until wait\nframes 10\nshot shown\n" + RClickAt(kMiddle) +
                   "frames 10\nshot hidden\n" + kClick + "frames 10\nshot back\nframes 10\nquit\n"),
              0)
        << Diagnostics();
    EXPECT_EQ(Events({"window", "page"}),
              (std::vector<std::string>{"page 1", "window open", "window close", "window open"}));
    EXPECT_EQ(FrameOf("page 2"), -1); // the click that brought it back went to no page
    // The window's place shows the picture while it is hidden.
    EXPECT_NE(ShotPixel("hidden", 300, 580), ShotPixel("shown", 300, 580));
    EXPECT_EQ(ShotPixel("back", 300, 580), ShotPixel("shown", 300, 580));
    EXPECT_FALSE(HasText("hidden", 494, 20, 400));
    EXPECT_TRUE(HasText("back", 494, 20, 400));
}

TEST_F(ReadingReplayTest, TheFlashShowsTheScreenWhiteAndTheNextPictureFadesInSlowly) {
    // The fastest text and auto mode carry the story to the roof (the first item of each
    // choice, the route button C), where the lightning flashes twice.
    std::string r = kToNewGame + Menu(cmd::kTextFastest) + Menu(cmd::kAutoFastest) +
                    "until wait\n" + ClickAt(kAutoButton);
    for (int choice = 0; choice < 3; ++choice) {
        r += "until choice 20000\n" + Move(ChoiceRow(0)) + "frames 3\n" + ClickAt(ChoiceRow(0)) +
             "frames 2\n" + ClickAt(kAutoButton);
    }
    r += "until route 20000\n" + Move(kRouteC) + "frames 3\n" + ClickAt(kRouteC) +
         "until wait 20000\n" + ClickAt(kAutoButton) +
         "until flash 2 20000\nframes 5\nshot flash\n"
         "until commit 20000\nframes 3\nquit\n";
    ASSERT_EQ(Play(r), 0) << Diagnostics();
    const long flash = FrameOf("flash 2");
    ASSERT_GT(flash, 0);
    for (int x : {10, 400, 790}) {
        EXPECT_EQ(ShotPixel("flash", x, 300), 0xFFFFFFu); // over the window too
        EXPECT_EQ(ShotPixel("flash", x, 590), 0xFFFFFFu);
    }
    // Shown, dark, shown: three 100 ms steps and one frame; then the next picture is
    // composed and fades in over 129 frames.
    const long grp = FrameOf("grp E020000", flash);
    EXPECT_EQ(grp - flash, 3 * 7 + 1);
    EXPECT_EQ(FrameOf("commit 129", grp), grp + 130);
}

TEST_F(ReadingReplayTest, ReturningToTheTitleDuringACrossFadeLeavesNothingOfIt) {
    // The first picture is half faded in when the menu's "タイトルに戻る(&X)" is chosen;
    // the mouse has left the title's items, as it had the first time.
    ASSERT_EQ(Play(kPastLogo + "frames 100\nshot title\n" + kNewGameOnTitle +
                   "until grp B010000\n" + Move(kBottomLeft) + "frames 60\n" +
                   Menu(cmd::kReturnToTitle) + "until title\nframes 101\nshot back\nquit\n"),
              0)
        << Diagnostics();
    EXPECT_EQ(FrameOf("commit 129"), -1);
    EXPECT_EQ(FrameOf("window open"), -1);
    // Both shots are taken the same number of frames after the title appeared.
    EXPECT_EQ(FrameOf("shot back") - FrameOf("title", FrameOf(MenuEvent(cmd::kReturnToTitle))),
              FrameOf("shot title") - FrameOf("title"));
    for (int y = 20; y < 600; y += 97) {
        for (int x = 30; x < 800; x += 151) {
            EXPECT_EQ(ShotPixel("back", x, y), ShotPixel("title", x, y)) << x << "," << y;
        }
    }
}

} // namespace
