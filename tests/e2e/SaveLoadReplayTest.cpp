// Saving and loading in the sample game, headless, by the replay's clicks, menu commands
// and dialog steps: a save into slot 5 with a comment at the stall's choice, played on,
// loaded from the menu back to the same page, picture and variables; the window's quick
// save and quick load; and a second start of the program that finds the read pages, the
// hero's names and the unlocks of the first, and loads slot 5 from the title.

#include "GameRun.h"
#include "script/dialogs/NameDialog.h"
#include "script/dialogs/SaveLoadDialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::test;

// A new game with the fastest text and auto speeds.
const std::string kToNewGame = kToTitle + Click(TitleItem(TitleScreen::kStart)) +
                               Menu(cmd::kTextFastest) + Menu(cmd::kAutoFastest);
// The notice "セーブしました" stays 2000 ms.
const std::string kPastNotice = "frames 140\n";

class SaveLoadReplayTest : public GameRun {
protected:
    SaveLoadReplayTest() : GameRun("saves") {}

    // The position in the trace of the first event `event` after `from`; npos for none.
    size_t Find(const std::string& event, size_t from = 0) const {
        return m_trace.find(" " + event + "\n", from);
    }
};

TEST_F(SaveLoadReplayTest, ASaveLoadsBackAndTheGlobalsOutliveTheProcess) {
    // To the stall's choice in auto mode, the first two choices taken with their first
    // item ("紗良の手を取る" adds 1 to KIZUNA); saved into slot 5 with a comment.
    std::string r = kToNewGame + "until wait\n" + Click(kAutoButton);
    r += "until choice\n" + Click(ChoiceRow(0), 2) + Click(kAutoButton);
    r += "until choice\n" + Click(ChoiceRow(0), 2) + Click(kAutoButton);
    r += "until choice \"「四人で一緒に探そう」\"\nframes 10\n" + Shot("saved");
    r += Menu(cmd::kSave) + DialogSet(SaveLoadDialog::kList, 4) +
         DialogSet(SaveLoadDialog::kComment, "夜の校舎で") + DialogPress(kDialogOk) + kPastNotice;
    // Played on: "四人で一緒に探そう" adds 2 to KIZUNA; two pages later a quick save.
    // (The page that asked waits as soon as its choice is made.)
    r += Click(ChoiceRow(0)) + Click(kMiddle) + "until wait\n" + Click(kMiddle);
    r += "until wait\nframes 10\n" + Shot("quicksaved") + Click(kQuickSaveButton) + kPastNotice;
    // Slot 5 loaded from the menu: the same choice on the same picture; saved again into 6.
    r += Menu(cmd::kLoad) + DialogSet(SaveLoadDialog::kList, 4) + DialogPress(kDialogOk);
    r += "until choice\nframes 10\n" + Shot("loaded");
    r += Menu(cmd::kSave) + DialogSet(SaveLoadDialog::kList, 5) + DialogPress(kDialogOk) +
         kPastNotice;
    // Another way from the choice, then the quick load back to the quick save's page.
    r += Click(ChoiceRow(1)) + Click(kQuickLoadButton) + Click(kYes);
    r += "until wait\nframes 10\n" + Shot("quickloaded");
    // New names for the hero before the program ends.
    r += Menu(cmd::kChangeName) + DialogSet(NameDialog::kFirst, "星野") +
         DialogSet(NameDialog::kSecond, "灯") + DialogPress(kDialogOk) + "frames 3\nquit\n";
    ASSERT_EQ(Play(r, "", "first"), 0) << Diagnostics();
    EXPECT_EQ(m_trace.find("refused"), std::string::npos) << m_trace;

    EXPECT_EQ(Events({"save", "quicksave", "load", "dialog \""}),
              (std::vector<std::string>{"save 5", "dialog \"セーブ\" -> 4", "quicksave",
                                        "dialog \"ロード\" -> 4", "load 5", "save 6",
                                        "dialog \"セーブ\" -> 5", "load 91",
                                        "dialog \"主人公名変更\" -> 1"}))
        << m_trace;
    // The load dialog showed slot 5's thumbnail: a picture, not the gray of an empty slot.
    const size_t loadDialog = Find(MenuEvent(cmd::kLoad));
    const size_t picture = m_trace.find(" dialog picture 1058 140x105 hash ", loadDialog);
    EXPECT_LT(picture, m_trace.find(" load 5\n", loadDialog)) << m_trace;

    // The same page and picture after the load, and the variables of the save.
    EXPECT_EQ(DifferentPixels("saved", "loaded"), 0);
    EXPECT_EQ(DifferentPixels("quicksaved", "quickloaded"), 0);
    const std::string header5 = Header(5), header6 = Header(6);
    ASSERT_EQ(header5.size(), 65796u);
    ASSERT_EQ(header6.size(), 65796u);
    EXPECT_EQ(header5.substr(4, 36), std::string("\x96\xe9\x82\xcc\x8d\x5a\x8e\xc9\x82\xc5", 10) +
                                         std::string(26, '\0')); // 夜の校舎で
    EXPECT_EQ(header5.substr(56, 4), header6.substr(56, 4));     // the resume page
    EXPECT_EQ(header5.substr(65636), header6.substr(65636));     // the scene
    EXPECT_EQ(Values(5), Values(6));
    EXPECT_EQ(Variable(Values(5), "KIZUNA"), 1);
    EXPECT_EQ(Variable(Values(91), "KIZUNA"), 3);

    // A second start: the prologue was seen, so the start asks; the names are the new ones,
    // and the pages read in the first start are skipped. Slot 5 loads from the title first.
    // (A dialog's steps come before what opens it.)
    r = kToTitle + DialogSet(SaveLoadDialog::kList, 4) + DialogPress(kDialogOk) +
        Click(TitleItem(TitleScreen::kLoad));
    r += "until choice\nframes 10\n" + Shot("title_loaded");
    r += Menu(cmd::kReturnToTitle) + "until title\nframes 25\n" +
         Click(TitleItem(TitleScreen::kStart), 10) + Click(kNo);
    r += "until wait\n" + Click(kSkipButton) + "until skip off 5000\nframes 3\nquit\n";
    ASSERT_EQ(Play(r, "", "second"), 0) << Diagnostics();
    EXPECT_EQ(DifferentPixels("saved", "title_loaded"), 0);
    EXPECT_NE(m_trace.find(" ask \"プロローグをスキップしますか？\" -> no\n"), std::string::npos)
        << m_trace;
    EXPECT_NE(m_trace.find("僕、星野灯は"), std::string::npos) << m_trace;
    const size_t skipOn = Find("skip on");
    ASSERT_NE(skipOn, std::string::npos) << m_trace;
    EXPECT_LT(Find("page 5", skipOn), Find("skip off", skipOn)) << m_trace;
    // The picture groups shown in the first start are still unlocked.
    const std::string album = Blob("SELECT value_bin FROM global WHERE name='ALBUM';").value_or("");
    EXPECT_NE(album.find(std::string("B03\0", 4)), std::string::npos);
}

} // namespace
