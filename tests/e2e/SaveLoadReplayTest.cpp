// Saving and loading in the sample game, headless, by the replay's clicks, menu commands
// and dialog steps: a save into slot 5 with a comment at the stall's choice, played on,
// loaded from the menu back to the same page, picture and variables; the window's quick
// save and quick load; and a second start of the program that finds the read pages, the
// hero's names and the unlocks of the first, and loads slot 5 from the title.

#include "GameRun.h"
#include "script/dialogs/NameDialog.h"
#include "script/dialogs/SaveLoadDialog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::test;

constexpr int kButtonsLeft = 740, kButtonsTop = 440; // the window's column of buttons

// The pointer away from the choice's items and the window's buttons, then a shot.
std::string Shot(const std::string& name) {
    return Move(kCorner) + "frames 5\nshot " + name + "\n";
}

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

    // The number of pixels in which two shots differ, leaving out the window's buttons:
    // the skip button shows only on a page read before, and the page of a load was read
    // when the game played on past it.
    int DifferentPixels(const std::string& a, const std::string& b) {
        const velmor::DxDraw::DecodedDib first = Decode(a), second = Decode(b);
        if (first.size() < 40 || second.size() < 40) {
            return -1;
        }
        int count = 0;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                const bool button = x >= kButtonsLeft && y >= kButtonsTop;
                count += !button && DibPixel(first, x, y) != DibPixel(second, x, y);
            }
        }
        return count;
    }
    velmor::DxDraw::DecodedDib Decode(const std::string& name) {
        const std::string png = ReadFile(m_root / "shots" / (name + ".png"));
        velmor::DxDraw::DecodedDib dib =
            velmor::DxDraw::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size());
        EXPECT_GE(dib.size(), 40u) << "shot " << name << " did not decode";
        return dib;
    }

    // The blob of the first row of `sql` in the save file; none for no row or a NULL.
    std::optional<std::string> Blob(const std::string& sql) {
        const std::filesystem::path file = m_root / "xdg/tessaly/velmor_trial/save.dat";
        sqlite3* db = nullptr;
        std::optional<std::string> out;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
                out = std::string(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                                  size_t(sqlite3_column_bytes(st, 0)));
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }
    std::string Values(int slot) {
        return Blob("SELECT value_data FROM entry WHERE number=" + std::to_string(slot) + ";")
            .value_or("(none)");
    }
    std::string Header(int slot) {
        return Blob("SELECT header FROM entry WHERE number=" + std::to_string(slot) + ";")
            .value_or(std::string());
    }
    // A variable's value in a slot's value_data: the name, a zero and 32 bits.
    static std::optional<int32_t> Variable(const std::string& values, const std::string& name) {
        size_t at = 0;
        while (at < values.size() && values[at] != '\0') {
            const size_t end = values.find('\0', at);
            if (end == std::string::npos || end + 5 > values.size()) {
                break;
            }
            const auto* p = reinterpret_cast<const uint8_t*>(values.data() + end + 1);
            const int32_t value = int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
            if (values.compare(at, end - at, name) == 0) {
                return value;
            }
            at = end + 5;
        }
        return std::nullopt;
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
