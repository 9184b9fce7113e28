// The title screen, the manual and the scene replay of the sample game, headless, driven
// only by what a player gives: clicks, right clicks, the window menu and the answers of
// the yes/no box. The trace shows what each screen did; the shots what it showed.

#include "GameRun.h"
#include "script/screens/Manual.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::test;

// Where the replays click besides the places of GameRun.h: the manual's buttons and the
// first scene of the replay's pages.
Place ManualButton(Manual::Button button) {
    return {Manual::kButtonX[button] + Manual::kButtonSize / 2,
            Manual::kButtonY + Manual::kButtonSize / 2};
}
constexpr Place kFirstScene = kFirstThumbnail; // SC_MUSIC on the first replay page

class TitleScreenReplayTest : public GameRun {
protected:
    TitleScreenReplayTest() : GameRun("title") {}

    // The first event after the first `after` that begins with `prefix`; empty for none.
    std::string EventAfter(const std::string& after, const std::string& prefix) const {
        size_t at = m_trace.find(after);
        at = at == std::string::npos ? at : m_trace.find(" " + prefix, at);
        if (at == std::string::npos) {
            return {};
        }
        return m_trace.substr(at + 1, m_trace.find('\n', at) - at - 1);
    }
};

TEST_F(TitleScreenReplayTest, TheMenusTheManualAndTheLoadCancelComeBackToTheTitle) {
    std::string r = kToTitle + "shot title\n";
    r += RClickAt(kBackground) + "frames 3\n"; // the main menu ignores a right click
    // The load dialog is cancelled.
    r += Click(TitleItem(TitleScreen::kLoad), 10) + "shot title_after_load\n";
    r += Click(TitleItem(TitleScreen::kManual)) + "shot manual\n";
    r += Click(ManualButton(Manual::kPrevious)) + Click(ManualButton(Manual::kNext)) +
         Click(ManualButton(Manual::kNext));
    r += RClickAt(kBackground) + "frames 3\n"; // closes the manual
    r += Click(TitleItem(TitleScreen::kSettings)) + "shot settings\n";
    r += RClickAt(kBackground) + "frames 3\n"; // back from the settings
    r += Click(TitleItem(TitleScreen::kExtras)) + Click(kSceneReplayItem, 10) + "shot replay\n";
    r += Click(kFirstScene); // locked: nothing happens
    r += Click(kPagesExit) + Click(kExtrasBack);
    r += Click(TitleItem(TitleScreen::kStart)) + "until text\nquit\n";
    ASSERT_EQ(Play(r), 0) << Diagnostics();

    EXPECT_EQ(Events({"title", "manual", "ask", "replay"}),
              (std::vector<std::string>{"title", "title-item 2", "title-item 0", "manual 1",
                                        "manual 4", "manual 1", "manual 2", "title-item 3",
                                        "title-item 4", "title-item 1"}));
    // The first start asks nothing and begins with the prologue.
    EXPECT_NE(EventAfter("title-item 1", "text").find("文化祭「星灯祭」の最終日。"),
              std::string::npos)
        << m_trace;
    // After the cancelled load every item is there as before (the lit load item aside).
    for (int slot : {0, 1, 3, 4, 5}) {
        EXPECT_EQ(ShotPixel("title_after_load", 560, 268 + 48 * slot),
                  ShotPixel("title", 560, 268 + 48 * slot))
            << "item " << slot;
    }
    // The manual, the settings and the replay pages each cover the title in their own way.
    EXPECT_NE(ShotPixel("manual", 100, 100), ShotPixel("title", 100, 100));
    EXPECT_NE(ShotPixel("settings", 560, 268 + 48 * 3), ShotPixel("title", 560, 268 + 48 * 3));
    EXPECT_NE(ShotPixel("replay", 400, 30), ShotPixel("title", 400, 30));
}

TEST_F(TitleScreenReplayTest, APlayedPrologueIsAskedAboutAndAReplayedSceneReturnsToItsScreen) {
    // The first game: through the prologue to the music room, whose scene opens, and back
    // to the title; the next start asks about the prologue and "はい" skips it.
    // A choice is clicked and auto mode switched on again at the page after it; a route
    // button's page comes after the route's transition, at its first text.
    std::string first = kToTitle + Click(TitleItem(TitleScreen::kStart)) + Menu(cmd::kTextFastest) +
                        Menu(cmd::kAutoFastest) + "until wait\n" + ClickAt(kAutoButton);
    for (const Place step : {ChoiceRow(0), ChoiceRow(0), ChoiceRow(0), kRouteA, ChoiceRow(0)}) {
        const bool route = step == kRouteA;
        first += std::string("until ") + (route ? "route" : "choice") + "\n" + Move(step) +
                 "frames 3\n" + ClickAt(step) + (route ? "until text\n" : "") + "frames 10\n" +
                 ClickAt(kAutoButton);
    }
    first += "until scene SC_MUSIC 20000\n" + Menu(cmd::kReturnToTitle) +
             "until title\nframes 20\n" + Click(TitleItem(TitleScreen::kStart), 10) +
             "shot question\n" + Click(kYes) + "until text\nquit\n";
    ASSERT_EQ(Play(first), 0) << Diagnostics();
    EXPECT_EQ(Events({"title", "ask"}),
              (std::vector<std::string>{"title", "title-item 1", "title", "title-item 1",
                                        "ask \"プロローグをスキップしますか？\" -> yes"}));
    EXPECT_NE(EventAfter("-> yes", "text").find("夜の校舎は"), std::string::npos) << m_trace;

    // A later start: the scene is unlocked on the replay page. It plays from its label to
    // its SED, and again until the menu's item leads back to the replay page.
    std::string second =
        kToTitle + Click(TitleItem(TitleScreen::kExtras)) + Click(kSceneReplayItem, 10) +
        Click(kFirstScene) + "until wait\n" + ClickAt(kAutoButton) +
        "until replay-end 5000\nframes 10\nshot replayed\n" + Click(kFirstScene) + "until wait\n" +
        Menu(cmd::kReturnToTitle) + "until replay-end\n" + "frames 10\n" + Click(kPagesExit) +
        Click(kExtrasBack) + Click(TitleItem(TitleScreen::kExit)) + "frames 30\n";
    ASSERT_EQ(Play(second), 0) << Diagnostics();
    EXPECT_EQ(Events({"replay", "scene", "end", "title"}),
              (std::vector<std::string>{"title", "title-item 4", "replay SC_MUSIC",
                                        "scene SC_MUSIC", "replay-end 0", "replay SC_MUSIC",
                                        "scene SC_MUSIC", "replay-end 1", "title-item 5"}));
    // The replay played the scene's pages and stopped at its SED: its last text is the
    // scene's last.
    const size_t end = m_trace.find(" replay-end 0");
    const size_t lastText = m_trace.rfind(" text ", end);
    ASSERT_NE(lastText, std::string::npos) << m_trace;
    EXPECT_NE(m_trace.substr(lastText, end - lastText).find("どうしても、出てこないの"),
              std::string::npos)
        << m_trace;
    // Back on the replay page the title music plays again.
    EXPECT_NE(EventAfter("replay-end 0", "sound 0").find("TITLE"), std::string::npos) << m_trace;
    // The unlocked scene shows its picture, the locked one beside it its dark panel.
    EXPECT_NE(ShotPixel("replayed", 130, 150), ShotPixel("replayed", 360, 150));
}

} // namespace
