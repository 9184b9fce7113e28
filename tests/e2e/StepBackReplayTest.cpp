// Stepping back in the sample game, headless, as a player does it with Ctrl+Z: page by page
// to the first page (where Ctrl+Z does nothing), over a choice that is then offered again
// and taken the other way, a save after a step back that keeps the page returned to and its
// variables, the wheel turned up (the backlog, or as the settings say a step back without a
// question), and a replayed scene that steps back no further than its first page.

#include "GameRun.h"
#include "script/dialogs/SaveLoadDialog.h"
#include "script/dialogs/SystemSettingsDialog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::test;

// Ctrl+Z as a hand gives it: Ctrl down, Z a few frames later, Ctrl let go after `holdFrames`.
std::string CtrlZ(int holdFrames = 3) {
    return "down LCTRL\nframes 3\npress Z\nframes " + std::to_string(holdFrames) + "\nup LCTRL\n";
}
// Ctrl+Z answered yes, and the wait of the page it returns to.
const std::string kStepBack = "answer yes\n" + CtrlZ() + "until wait\n";
// A click that ends the page's wait, and the next page's wait (which the fastest text shows
// a few frames after the click).
const std::string kNextPage = Move(kMiddle) + "frames 1\n" + ClickAt(kMiddle) + "until wait\n";
// The notice "セーブしました" stays 2000 ms.
const std::string kPastNotice = "frames 140\n";
const std::string kNoPageBefore = "debug Step back: there is no page before this one";

// The little-endian 32 bits at `at` of a save's bytes.
int32_t ReadLe32(const std::string& bytes, size_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    return int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}

std::string SaveInto(int slot) {
    return Menu(cmd::kSave) + DialogSet(SaveLoadDialog::kList, slot - 1) + DialogPress(kDialogOk) +
           kPastNotice;
}

class StepBackReplayTest : public GameRun {
protected:
    StepBackReplayTest() : GameRun("stepback") {}

    // The events from the first `from` on that begin with one of `prefixes`.
    std::vector<std::string> EventsFrom(const std::string& from,
                                        const std::vector<std::string>& prefixes) const {
        std::vector<std::string> kept;
        bool seen = false;
        for (const std::string& e : Events(prefixes)) {
            seen = seen || e == from;
            if (seen) {
                kept.push_back(e);
            }
        }
        return kept;
    }
};

TEST_F(StepBackReplayTest, PageByPageBackAndOverAChoiceTakenTheOtherWay) {
    std::string r = kToTitle + Click(TitleItem(TitleScreen::kStart)) + Menu(cmd::kTextFastest) +
                    "until wait\n" + CtrlZ(); // the first page: nothing before it
    r += kNextPage + kNextPage + Shot("page3") + kNextPage;
    // At the fourth page Ctrl+Z answered no, Ctrl held on well past the box: no skipping.
    r += "answer no\n" + CtrlZ(40) + "frames 10\n";
    // Yes: the third page again, then the second and the first; there Ctrl+Z does nothing.
    r += kStepBack + Shot("page3_again") + kStepBack + kStepBack + CtrlZ() + "frames 5\n";
    // In auto mode on to the first choice, then to the second, whose first item
    // ("紗良の手を取る") adds 1 to KIZUNA on its page; a page further, back to that page,
    // saved into slot 5; back once more, to the page that asks. (The page that asks waits
    // once its choice is made.)
    r += ClickAt(kAutoButton) + "until choice\n" + Click(ChoiceRow(0)) + kNextPage +
         ClickAt(kAutoButton) + "until choice\n" + Click(ChoiceRow(0)) + kNextPage + kNextPage +
         kStepBack + SaveInto(5);
    r += "answer yes\n" + CtrlZ() + "until choice\n" + Click(ChoiceRow(1)) + kNextPage;
    // The other item's page, then the next, saved into slot 6; slot 5 loaded.
    r += kNextPage + SaveInto(6) + Menu(cmd::kLoad) + DialogSet(SaveLoadDialog::kList, 4) +
         DialogPress(kDialogOk) + "until wait\nquit\n";
    ASSERT_EQ(Play(r), 0) << Diagnostics();

    // Ctrl+Z did nothing at the first page, neither before nor after the steps back.
    EXPECT_EQ(Events({kNoPageBefore}).size(), 2u) << m_trace;
    EXPECT_EQ(Events({"skip"}), std::vector<std::string>{}) << m_trace;
    const std::vector<std::string> backs = Events({"back "});
    ASSERT_EQ(backs.size(), 5u) << m_trace;
    EXPECT_EQ(std::vector<std::string>(backs.begin(), backs.begin() + 3),
              (std::vector<std::string>{"back 3", "back 2", "back 1"}));
    // The no changed nothing: the fourth page waited on until the yes.
    EXPECT_EQ(EventsFrom("msgbox \"シナリオを少し戻ります。よろしいですか？\" -> no",
                         {"msgbox", "page", "back"})
                  .at(1),
              "msgbox \"シナリオを少し戻ります。よろしいですか？\" -> yes");

    // The third page came back over the same picture, with its music and its looping crowd
    // started again, and typed its text again.
    EXPECT_EQ(DifferentPixels("page3", "page3_again"), 0);
    const std::vector<std::string> afterBack =
        EventsFrom("back 3", {"back", "sound 0", "sound 1", "text", "wait"});
    ASSERT_GE(afterBack.size(), 5u) << m_trace;
    EXPECT_EQ(afterBack[1].rfind("sound 0 ", 0), 0u) << m_trace;
    EXPECT_EQ(afterBack[2].rfind("sound 1 ", 0), 0u) << m_trace;
    EXPECT_EQ(afterBack[3].rfind("text \"【燈子】", 0), 0u) << m_trace;
    EXPECT_EQ(afterBack[4], "wait");

    // The choice came again after the step back over it, and the other item led on.
    EXPECT_EQ(Events({"chose"}), (std::vector<std::string>{"chose 1", "chose 1", "chose 2"}));
    const std::vector<std::string> choices = Events({"choice"});
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[1], choices[2]);
    EXPECT_NE(m_trace.find("あ、それ重いよ？"), std::string::npos) << m_trace;

    // Slot 5 kept the page returned to, with KIZUNA as it was when that page began (the
    // page after it had 1); slot 6, on the other way, never had it.
    const std::string header5 = Header(5);
    ASSERT_EQ(header5.size(), 65796u);
    EXPECT_EQ(backs[3], "back " + std::to_string(ReadLe32(header5, 56)));
    EXPECT_EQ(Variable(Values(5), "KIZUNA").value_or(0), 0);
    EXPECT_EQ(Variable(Values(6), "KIZUNA").value_or(0), 0);
    // Loaded, slot 5 resumes that page.
    const std::vector<std::string> afterLoad = EventsFrom("load 5", {"load", "text"});
    ASSERT_GE(afterLoad.size(), 2u) << m_trace;
    EXPECT_EQ(afterLoad[1].rfind("text \"【紗良】\\n「……うん。", 0), 0u) << afterLoad[1];
}

TEST_F(StepBackReplayTest, TheWheelOpensTheBacklogOrStepsBackAsTheSettingsSay) {
    // One notch up at the second page's wait: the backlog, closed with Escape.
    std::string r = kToTitle + Click(TitleItem(TitleScreen::kStart)) + Menu(cmd::kTextFastest) +
                    "until wait\n" + kNextPage + "wheel 1\nuntil backlog\nframes 5\n" +
                    "press ESCAPE\nframes 5\n";
    // The system settings: no question before a step back, and the wheel steps back.
    r += DialogSet(SystemSettingsDialog::kAskStepBack, 0) +
         DialogSet(SystemSettingsDialog::kWheelStepBack, 1) + DialogPress(kDialogOk) +
         Menu(cmd::kSystemSettings) + "frames 5\nwheel 1\nuntil wait\nquit\n";
    ASSERT_EQ(Play(r), 0) << Diagnostics();
    // The events by their kind, the settings and the step back in full, each run of a kind
    // once: no question was asked.
    std::vector<std::string> seen;
    for (const std::string& e : Events({"backlog ", "setting", "back ", "msgbox", "text"})) {
        const bool whole = e.rfind("setting", 0) == 0 || e.rfind("back ", 0) == 0;
        const std::string kind = whole ? e : e.substr(0, e.find(' '));
        if (seen.empty() || seen.back() != kind) {
            seen.push_back(kind);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"text", "backlog", "setting StepBackAsk 0",
                                              "setting WheelStepBack 1", "back 1", "text"}))
        << m_trace;
}

TEST_F(StepBackReplayTest, AReplayedSceneStepsBackNoFurtherThanItsFirstPage) {
    // A first start makes the save file; the music room's scene is then unlocked in it.
    ASSERT_EQ(Play(kToTitle + "quit\n", "", "first"), 0) << Diagnostics();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((m_root / "xdg/tessaly/velmor_trial/save.dat").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "UPDATE global SET value_bin=X'53435F4D555349430000' "
                           "WHERE name='SCENE';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    std::string r = kToTitle + Click(TitleItem(TitleScreen::kExtras)) +
                    Click(kSceneReplayItem, 10) + Click(kFirstThumbnail) + "until wait\n" +
                    CtrlZ() + "frames 5\n" + kNextPage + kStepBack + CtrlZ() + "frames 5\n" +
                    Menu(cmd::kReturnToTitle) + "until replay-end\nframes 5\nquit\n";
    ASSERT_EQ(Play(r, "", "replay"), 0) << Diagnostics();
    EXPECT_EQ(Events({kNoPageBefore}).size(), 2u) << m_trace;
    const std::vector<std::string> texts = Events({"text", "back", "replay"});
    ASSERT_EQ(texts.size(), 6u) << m_trace;
    EXPECT_EQ(texts[0], "replay SC_MUSIC");
    EXPECT_EQ(texts[1].rfind("text \"最初の和音", 0), 0u);
    EXPECT_EQ(texts[2].rfind("text \"紗良の指が", 0), 0u);
    EXPECT_EQ(texts[3].rfind("back ", 0), 0u);
    EXPECT_EQ(texts[4], texts[1]);
    EXPECT_EQ(texts[5], "replay-end 1");
}

} // namespace
