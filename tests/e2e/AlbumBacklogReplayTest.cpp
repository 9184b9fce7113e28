// The CG album and the backlog of the sample game, headless, driven only by what a player
// gives: clicks on the title's extras, the album's pages and thumbnails, the message
// window's history button, the wheel, the cursor keys and the scroll bar. A first game
// plays to the music room, which shows the pictures E04 and E01; a later start finds them
// unlocked in the album and their scene in the scene replay. The trace shows what each
// screen did; the shots what it showed.

#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::test;

// Where the replays click besides the places of GameRun.h: the backlog's. (The album's
// first thumbnail is E01 on page 1 and E04 on page 2, its second E02 and E05; the scene
// replay's first is SC_MUSIC.)
constexpr Place kNewestFace{48, 480};   // the face of the newest voiced message
constexpr Place kThumbAtEnd{704, 548};  // the scroll bar's thumb, at its foot on the last page
constexpr Place kBarTop{704, 40};       // near the scroll bar's top: a thumb dragged there stops
constexpr Place kBarLowerEnd{704, 574}; // the scroll bar's lower end, its arrow down

// A new game played with auto mode through the prologue and the music room's route to
// the last picture of its scene (E04 and E01 are shown on the way, SC_MUSIC unlocked),
// then back to the title by the menu, which ends the run and keeps its records.
std::string PlayToTheMusicRoom() {
    std::string r = kToTitle + Click(TitleItem(TitleScreen::kStart)) + Menu(cmd::kTextFastest) +
                    Menu(cmd::kAutoFastest) + "until wait\n" + ClickAt(kAutoButton);
    for (const Place step : {ChoiceRow(0), ChoiceRow(0), ChoiceRow(0), kRouteA, ChoiceRow(0)}) {
        const bool route = step == kRouteA;
        r += std::string("until ") + (route ? "route" : "choice") + "\n" + Move(step) +
             "frames 3\n" + ClickAt(step) + (route ? "until text\n" : "") + "frames 10\n" +
             ClickAt(kAutoButton);
    }
    return r + "until grp E012000 20000\nuntil text\n" + Menu(cmd::kReturnToTitle) +
           "until title\nframes 20\nquit\n";
}

// A message as the trace shows it: between its quotes, with "\n" for a line feed.
std::u32string TracedText(const std::string& event) {
    const size_t open = event.find('"');
    std::string text = event.substr(open + 1, event.rfind('"') - open - 1);
    for (size_t at = 0; (at = text.find("\\n", at)) != std::string::npos;) {
        text.replace(at, 2, "\n");
    }
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? c : c & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) {
            cp = cp << 6 | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        }
        out.push_back(cp);
        i += size_t(length);
    }
    return out;
}

// The display lines a message takes in the backlog: 46 columns or up to a line feed
// each, and the empty line after it.
int DisplayLines(const std::u32string& text) {
    int lines = 1;
    size_t column = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A line has 46 columns: a half-width character takes one, any other two.
        const size_t width = text[i] < 0x80 || (text[i] >= 0xFF61 && text[i] <= 0xFF9F) ? 1 : 2;
        if (text[i] == U'\n') {
            ++lines, column = 0;
        } else if (column + width > 46) {
            ++lines, column = width;
        } else {
            column += width;
        }
    }
    return (text.empty() ? 0 : lines) + 1;
}

class AlbumBacklogReplayTest : public GameRun {
protected:
    AlbumBacklogReplayTest() : GameRun("album") {}
};

TEST_F(AlbumBacklogReplayTest, TheAlbumUnlocksTheThumbnailsWhosePicturesAnEarlierGameShowed) {
    // The first start: every thumbnail locked; a click on one, or on the first page's
    // hidden previous button, does nothing. Then the game to the music room.
    std::string first = kToTitle + Click(TitleItem(TitleScreen::kExtras)) + Click(kAlbumItem, 10) +
                        "shot locked_p1\n" + Click(kFirstThumbnail) + Click(kPreviousPage) +
                        Click(kNextPage, 5) + "shot locked_p2\n" + Click(kFirstThumbnail) +
                        RClickAt(kBackground) + "frames 5\n" + Click(kExtrasBack, 10);
    ASSERT_EQ(Play(first + PlayToTheMusicRoom().substr(kToTitle.size())), 0) << Diagnostics();
    EXPECT_EQ(Events({"album", "cg", "grp E"}),
              (std::vector<std::string>{"album 1", "album 2", "grp E040000", "grp E010000",
                                        "grp E010000", "grp E011000", "grp E012000"}));

    // A later start: E01 and E04 are unlocked. E01's three pictures come one by one; the
    // next page's hidden next button does nothing; E04's two pictures alternate until a
    // right click, which returns to the page, and a right click on the page leaves it.
    std::string second = kToTitle + Click(TitleItem(TitleScreen::kExtras)) + Click(kAlbumItem, 10) +
                         "shot unlocked_p1\n" + Move(kFirstThumbnail) + "frames 3\nshot lit\n" +
                         Click(kSecondThumbnail) + Click(kFirstThumbnail) + "shot picture\n" +
                         Click(kMiddle) + Click(kMiddle) + Click(kMiddle) + RClickAt(kMiddle) +
                         "frames 5\n" + Click(kNextPage, 5) + "shot unlocked_p2\n" +
                         Click(kNextPage) + Click(kFirstThumbnail) + Click(kMiddle) +
                         Click(kMiddle) + Click(kMiddle) + RClickAt(kMiddle) + "frames 5\n" +
                         RClickAt(kBackground) + "frames 5\n";
    ASSERT_EQ(Play(second + "quit\n"), 0) << Diagnostics();
    EXPECT_EQ(Events({"album", "cg", "sound 0"}),
              (std::vector<std::string>{
                  "sound 0 bgm/TITLE.ogg", "sound 0 bgm/ALBUM.ogg", "album 1", "cg E010000",
                  "cg E011000", "cg E012000", "cg E010000", "album 1", "album 2", "cg E040000",
                  "cg E041000", "cg E040000", "cg E041000", "album 2", "sound 0 bgm/TITLE.ogg"}));

    // Unlocked thumbnails show their pictures, locked ones the same lock as before.
    EXPECT_TRUE(Differ("locked_p1", "unlocked_p1", 100, 140, 240, 245));
    EXPECT_FALSE(Differ("locked_p1", "unlocked_p1", 330, 140, 470, 245));
    EXPECT_TRUE(Differ("locked_p2", "unlocked_p2", 100, 140, 240, 245));
    EXPECT_FALSE(Differ("locked_p2", "unlocked_p2", 330, 140, 470, 245));
    // The unlocked thumbnail under the mouse shows its other cell.
    EXPECT_TRUE(Differ("unlocked_p1", "lit", 100, 140, 240, 245));
    // The first page hides the previous button and the last the next button.
    EXPECT_TRUE(Differ("unlocked_p1", "unlocked_p2", 40, 548, 160, 588));
    EXPECT_TRUE(Differ("unlocked_p1", "unlocked_p2", 180, 548, 300, 588));
    // The viewer covers the page with the picture.
    EXPECT_TRUE(Differ("unlocked_p1", "picture", 100, 140, 240, 245));
}

TEST_F(AlbumBacklogReplayTest, TheBacklogHoldsTheLast60MessagesScrollsAndPlaysAFacesVoice) {
    ASSERT_EQ(Play(PlayToTheMusicRoom()), 0) << Diagnostics();

    // The music room's scene replayed sixteen times gives the title's run more than 60
    // messages; in the seventeenth the backlog opens at the first page wait.
    std::string r = kToTitle + Click(TitleItem(TitleScreen::kExtras)) + Click(kSceneReplayItem, 10);
    for (int i = 0; i < 16; ++i) {
        r += Click(kFirstThumbnail) + "until wait\n" + ClickAt(kAutoButton) +
             "until replay-end 5000\nframes 10\n";
    }
    r += Click(kFirstThumbnail) + "until wait\nframes 3\n" + Click(kHistoryButton) +
         "shot backlog\n";
    // A face plays its voice; a second click on it while it plays does nothing, a click
    // elsewhere stops it.
    r += Click(kNewestFace) + Click(kNewestFace) + Click(kMiddle);
    // One line up by the wheel and the up key, one down by the down key; the thumb
    // dragged to the top of the bar; the scroll bar's lower end held down.
    r += "wheel 1\nframes 2\nhold UP 2\nframes 2\nhold DOWN 2\nframes 2\n";
    r += Move(kThumbAtEnd) + "frames 1\ndown LBUTTON\nframes 2\n" + Move(kBarTop) +
         "frames 2\nup LBUTTON\nframes 2\nshot backlog_top\n";
    r += Move(kBarLowerEnd) + "frames 1\nhold LBUTTON 70\nframes 2\n";
    // Escape, Insert and the right button each close it.
    r += "press ESCAPE\nframes 5\nshot closed\n" + Click(kHistoryButton) +
         "press INSERT\nframes 5\n" + Click(kHistoryButton) + RClickAt(kMiddle) +
         "frames 5\nshot closed_again\nquit\n";
    ASSERT_EQ(Play(r), 0) << Diagnostics();

    // The backlog shows the lines of the newest 60 messages, from the last page.
    std::vector<std::string> texts = Events({"text "});
    ASSERT_GT(texts.size(), 60u) << m_trace;
    int lines = 0;
    for (size_t i = texts.size() - 60; i < texts.size(); ++i) {
        lines += DisplayLines(TracedText(texts[i]));
    }
    const std::string total = std::to_string(lines);
    auto at = [&](int first) { return "backlog " + total + " " + std::to_string(first); };
    const int last = lines - 25;

    std::vector<std::string> events = Events({"backlog", "sound 3", "stop 3"});
    const auto open = std::find(events.begin(), events.end(), at(last));
    ASSERT_NE(open, events.end()) << m_trace;
    std::vector<std::string> expected = {
        at(last), "sound 3 voice/S0012.ogg", "stop 3", at(last - 1), at(last - 2), at(last - 1),
        at(0)};
    const std::vector<std::string> seen(open, events.end());
    ASSERT_GE(seen.size(), expected.size() + 3) << m_trace;
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + long(expected.size())),
              expected);
    // Holding the button on the lower end scrolls a line at every repeat of the input, and
    // every opening starts at the last page again.
    size_t i = expected.size();
    for (int first = 1; i < seen.size() && seen[i] == at(first); ++i, ++first) {
    }
    EXPECT_GE(i - expected.size(), 3u) << m_trace;
    EXPECT_EQ(std::vector<std::string>(seen.begin() + long(i), seen.end()),
              (std::vector<std::string>{at(last), at(last)}));

    // The thumb sits at the bottom of the bar at the end and at its top after the drag;
    // the voiced messages have their faces, and the closed viewer gives the message window
    // back.
    EXPECT_TRUE(Differ("backlog", "backlog_top", 692, 532, 716, 564));
    EXPECT_TRUE(Differ("backlog", "backlog_top", 692, 36, 716, 68));
    EXPECT_TRUE(Differ("backlog", "closed", 24, 456, 72, 504));
    EXPECT_TRUE(Differ("backlog", "closed", 752, 440, 800, 464));
    EXPECT_FALSE(Differ("closed", "closed_again", 752, 440, 800, 464));
}

TEST_F(AlbumBacklogReplayTest, AReplayedSceneLeavesNothingInTheNextGamesBacklog) {
    ASSERT_EQ(Play(PlayToTheMusicRoom()), 0) << Diagnostics();
    // The music room's scene replayed from the title, then a new game with its prologue:
    // its backlog at its first page holds that page's message alone.
    std::string r = kToTitle + Click(TitleItem(TitleScreen::kExtras)) +
                    Click(kSceneReplayItem, 10) + Click(kFirstThumbnail) + "until wait\n" +
                    ClickAt(kAutoButton) + "until replay-end 5000\nframes 10\n" +
                    Click(kPagesExit) + Click(kExtrasBack) + "frames 10\n" +
                    Click(TitleItem(TitleScreen::kStart), 10) + Click(kNo) +
                    "until wait\nframes 3\n" + Click(kHistoryButton) + "frames 3\nquit\n";
    ASSERT_EQ(Play(r), 0) << Diagnostics();
    const size_t newGame = m_trace.find("title-item 1");
    ASSERT_NE(newGame, std::string::npos) << m_trace;
    const size_t firstText = m_trace.find(" text ", newGame);
    ASSERT_NE(firstText, std::string::npos) << m_trace;
    const std::string first =
        m_trace.substr(firstText + 1, m_trace.find('\n', firstText) - firstText - 1);
    EXPECT_EQ(Events({"backlog"}),
              std::vector<std::string>{"backlog " +
                                       std::to_string(DisplayLines(TracedText(first))) + " 0"})
        << m_trace;
}

} // namespace
