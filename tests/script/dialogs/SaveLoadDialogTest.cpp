/*
 * Tests drive the save/load dialog as a user would: OnOpen, then control values set with SetValue
 * or SetText, then OnCommand, OnFocus or OnDoubleClick, and then read back the controls, Ended,
 * Chosen and a real SaveDatabase kept in a temporary folder. List index i stands for slot i+1. The
 * line text, comment box, preview and OK, Delete and Amend buttons all follow the selected index.
 * Questions go to the platform held by m_ui, which records each text and caption in said and
 * replies from its answers queue. The two free helpers, SaveSlotLine and SaveComment, are checked
 * on their own first.
 */
#include "script/dialogs/SaveLoadDialog.h"

#include "../SaveTestSupport.h"
#include "DialogTestPlatform.h"
#include "dxdraw/DxSurface32.h"
#include "textscript/VariableStore.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmor {
namespace {

using Mode = SaveLoadDialog::Mode;
using test::SetText;
using test::SetValue;

// The fields follow SYSTEMTIME order (year, month, day of week, day, hour, minute, second,
// milliseconds). The expected lines show the fourth field as the day and drop both the day of week
// and the milliseconds.
constexpr SYSTEMTIME kTime = {2024, 3, 5, 15, 21, 7, 9, 250};
// Every saved picture is this one colour, so a preview that is all kFrameColour shows a slot's
// picture and one that is all kGray shows none.
constexpr uint32_t kFrameColour = 0x336699;

class SaveLoadDialogTest : public testing::Test {
protected:
    // m_folder is declared before m_db, so the folder exists when the database opens in it. The
    // fixed clock makes every slot summary carry kTime.
    SaveLoadDialogTest() : m_db(m_folder.Path()) {
        m_db.SetClock([] { return kTime; });
        GlobalSaveData data;
        m_db.LoadGlobals(data);
        m_frame = DxDraw::CreateSurface(32);
        m_frame->Create(800, 600);
        m_frame->Fill(nullptr, kFrameColour, 255);
        // m_source is what every SaveInto and every dialog save writes: page 7, the empty variable
        // store and the uniformly filled 800x600 frame.
        m_source.page = 7;
        m_source.variables = &m_variables;
        m_source.frame = m_frame.Get();
    }

    // Takes the 1-based slot number, while the list and Chosen use 0-based indices: SaveInto(3,
    // ...) appears at list index 2.
    void SaveInto(int slot, std::u16string_view title) {
        ASSERT_TRUE(m_db.SaveSlot(slot, title, m_source));
    }
    // at() throws on an index past the list's lines instead of reading outside the vector.
    std::u16string Line(SaveLoadDialog& d, int index) {
        return d.Control(SaveLoadDialog::kList)->items.at(size_t(index));
    }
    const std::vector<uint32_t>& Preview(SaveLoadDialog& d) {
        return d.Control(SaveLoadDialog::kPreview)->pixels;
    }
    // std::all_of is true on an empty vector, so a check that only uses All would also pass on an
    // empty preview.
    static bool All(const std::vector<uint32_t>& pixels, uint32_t colour) {
        return std::all_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p == colour; });
    }
    bool Enabled(SaveLoadDialog& d, int id) { return d.Control(id)->enabled; }

    test::SaveFolder m_folder;
    test::ScopedDialogPlatform m_ui;
    SaveDatabase m_db;
    TextScript::VariableStore m_variables;
    ComPtr<DxDraw::DxSurface32> m_frame;
    SlotSource m_source;
};

// A line is the marker, the two-digit slot, the time or dashes, then the comment padded with
// spaces to 30 bytes and one more space; a 32-byte comment gets no padding. Worked: "chapter one"
// is 11 bytes, so 19 spaces follow it. The 10-byte title is counted in bytes, not characters, so
// 20 spaces follow its 5 characters.
TEST(SaveSlotLineTest, LinesShowTheMarkerTimeAndCommentPaddedByBytes) {
    SlotSummary summary{"chapter one", kTime};
    SlotSummary wide{"\x8f\xcd\x82\xcc\x8e\x6e\x82\xdc\x82\xe8", kTime}; // 章の始まり, 10 bytes
    SlotSummary full{std::string(32, 'x'), kTime};
    // The third field marks the summary as damaged, which shows dashes for the time and a fixed
    // text in place of the comment.
    SlotSummary damaged{"", kTime, true};
    // The save time shows as year/month/day hour:minute:second.
    const std::u16string time = u"2024/03/15 21:07:09 ";
    struct Case {
        int slot;
        bool marked;
        std::optional<SlotSummary> summary;
        std::u16string line;
    } cases[] = {
        {1, false, std::nullopt, u" 01 ----/--/-- --:--:-- --------------------------------"},
        {99, true, std::nullopt, u">99 ----/--/-- --:--:-- --------------------------------"},
        {5, true, summary, u">05 " + time + u"chapter one" + std::u16string(19, u' ') + u" "},
        {12, false, wide, u" 12 " + time + u"章の始まり" + std::u16string(20, u' ') + u" "},
        {3, false, full, u" 03 " + time + std::u16string(32, u'x') + u" "},
        {7, false, damaged, u" 07 ----/--/-- --:--:-- （壊れたデータ）"},
    };
    // Streaming the slot number names the failing case.
    for (const Case& c : cases) {
        EXPECT_EQ(SaveSlotLine(c.slot, c.marked, c.summary), c.line) << c.slot;
    }
}

// Each wide character counts as two bytes. 17 of them are 34 bytes, so 16 are kept. After "a" only
// 15 fit, since a 16th would end at byte 33 and the cut never splits a character.
TEST(SaveCommentTest, TheCommentKeeps32BytesWithoutSplittingACharacter) {
    EXPECT_EQ(SaveComment(std::u16string(32, u'a')), std::u16string(32, u'a'));
    EXPECT_EQ(SaveComment(std::u16string(33, u'a')), std::u16string(32, u'a'));
    EXPECT_EQ(SaveComment(std::u16string(17, u'章')), std::u16string(16, u'章'));
    EXPECT_EQ(SaveComment(u"a" + std::u16string(16, u'章')), u"a" + std::u16string(15, u'章'));
    EXPECT_EQ(SaveComment(u""), u"");
}

// A last slot of -1 means no line is marked, nothing is selected and the preview is gray; Save
// mode has no Amend button.
TEST_F(SaveLoadDialogTest, AFreshGameSavesNothingUntilALineIsChosen) {
    SaveLoadDialog d(Mode::Save, m_db, -1, &m_source);
    d.OnOpen();
    EXPECT_EQ(d.caption, u"セーブ");
    EXPECT_EQ(d.Control(kDialogOk)->text, u"セーブ");
    EXPECT_EQ(d.Control(SaveLoadDialog::kAmend), nullptr);
    EXPECT_EQ(d.Control(SaveLoadDialog::kComment)->limit, 32);
    EXPECT_EQ(d.Control(SaveLoadDialog::kList)->value, -1);
    ASSERT_EQ(d.Control(SaveLoadDialog::kList)->items.size(), 99u);
    for (const std::u16string& line : d.Control(SaveLoadDialog::kList)->items) {
        EXPECT_EQ(line[0], u' ');
    }
    EXPECT_TRUE(All(Preview(d), SaveLoadDialog::kGray));

    // OK with no selection neither saves nor ends the dialog.
    d.OnCommand(kDialogOk);
    EXPECT_FALSE(d.Ended());
    EXPECT_FALSE(m_db.SlotExists(5));

    // Index 4 is slot 5, and the comment typed becomes the title saved there.
    SetValue(d, SaveLoadDialog::kList, 4);
    SetText(d, SaveLoadDialog::kComment, u"before the choice");
    d.OnCommand(kDialogOk);
    EXPECT_TRUE(d.Ended());
    EXPECT_EQ(d.Chosen(), 4);
    ASSERT_TRUE(m_db.SlotExists(5));
    EXPECT_EQ(m_db.ReadSlotSummary(5)->Title(), u"before the choice");
    EXPECT_TRUE(m_ui.platform.said.empty()); // an empty slot is not asked about

    // Opened again with slot 5 as the last one: marked, chosen, its comment and picture shown.
    SaveLoadDialog again(Mode::Save, m_db, 4, &m_source);
    again.OnOpen();
    EXPECT_EQ(Line(again, 4).substr(0, 4), u">05 ");
    EXPECT_EQ(Line(again, 3)[0], u' ');
    EXPECT_EQ(again.Control(SaveLoadDialog::kList)->value, 4);
    EXPECT_EQ(again.Control(SaveLoadDialog::kComment)->text, u"before the choice");
    // Reading [0] first rules out an empty preview, which All alone would accept.
    EXPECT_EQ(Preview(again)[0], kFrameColour);
    EXPECT_TRUE(All(Preview(again), kFrameColour));
}

TEST_F(SaveLoadDialogTest, SavingOverASlotAsksAndNoKeepsTheDialogAndTheSlot) {
    SaveInto(5, u"old");
    SaveLoadDialog d(Mode::Save, m_db, 4, &m_source);
    d.OnOpen();
    SetText(d, SaveLoadDialog::kComment, u"new");
    // Answers are used in order: IDNO for the first OK and IDYES for the second, so one queue
    // covers both presses.
    m_ui.platform.answers = {IDNO, IDYES};
    d.OnCommand(kDialogOk);
    ASSERT_EQ(m_ui.platform.said.size(), 1u);
    // The question names the slot number 5, not the list index 4.
    EXPECT_EQ(m_ui.platform.said[0].text, u"5番のデータに上書きしてもよろしいですか？");
    EXPECT_EQ(m_ui.platform.said[0].caption, u"上書き");
    // Only the button bits are compared, so the other flag bits may be anything.
    EXPECT_EQ(m_ui.platform.said[0].flags & mb::kButtonsMask, mb::kYesNo);
    EXPECT_FALSE(d.Ended());
    EXPECT_EQ(m_db.ReadSlotSummary(5)->Title(), u"old");

    d.OnCommand(kDialogOk);
    EXPECT_TRUE(d.Ended());
    EXPECT_EQ(m_db.ReadSlotSummary(5)->Title(), u"new");
}

// The dialog opens on slot 2 ("kept"). Moving to the empty index 0 clears the comment and grays
// the preview but keeps OK and Delete enabled.
TEST_F(SaveLoadDialogTest, SaveModeLeavesTheButtonsAsTheyAreOnAnEmptySlot) {
    SaveInto(2, u"kept");
    SaveLoadDialog d(Mode::Save, m_db, 1, &m_source);
    d.OnOpen();
    SetValue(d, SaveLoadDialog::kList, 0);
    EXPECT_TRUE(Enabled(d, kDialogOk));
    EXPECT_TRUE(Enabled(d, SaveLoadDialog::kDelete));
    EXPECT_EQ(d.Control(SaveLoadDialog::kComment)->text, u"");
    EXPECT_TRUE(All(Preview(d), SaveLoadDialog::kGray));
}

// Load mode is built without a SlotSource. OK keeps its "&OK" text, and OK, Amend and Delete are
// enabled only while a saved slot is selected.
TEST_F(SaveLoadDialogTest, LoadModeOpensTheButtonsOnlyOnASavedSlot) {
    SaveInto(3, u"third");
    SaveLoadDialog d(Mode::Load, m_db, -1);
    d.OnOpen();
    EXPECT_EQ(d.caption, u"ロード");
    EXPECT_EQ(d.Control(kDialogOk)->text, u"&OK");
    EXPECT_EQ(d.Control(SaveLoadDialog::kAmend)->text, u"修正");

    SetValue(d, SaveLoadDialog::kList, 0);
    for (int id : {kDialogOk, SaveLoadDialog::kAmend, SaveLoadDialog::kDelete}) {
        EXPECT_FALSE(Enabled(d, id)) << id;
    }
    EXPECT_EQ(d.Control(SaveLoadDialog::kComment)->text, u"");
    EXPECT_TRUE(All(Preview(d), SaveLoadDialog::kGray));

    SetValue(d, SaveLoadDialog::kList, 2);
    for (int id : {kDialogOk, SaveLoadDialog::kAmend, SaveLoadDialog::kDelete}) {
        EXPECT_TRUE(Enabled(d, id)) << id;
    }
    EXPECT_EQ(d.Control(SaveLoadDialog::kComment)->text, u"third");
    EXPECT_TRUE(All(Preview(d), kFrameColour));

    // OK on a saved slot loads it: the dialog ends with index 2 chosen.
    d.OnCommand(kDialogOk);
    EXPECT_TRUE(d.Ended());
    EXPECT_EQ(d.Chosen(), 2);
}

// Amend rewrites only the stored title, keeps the selection and redraws that line. While the
// comment box has focus, OK does the same instead of loading.
TEST_F(SaveLoadDialogTest, AmendStoresTheCommentAndOkDoesSoWhileTheCommentHasTheKeyboard) {
    SaveInto(3, u"third");
    SaveLoadDialog d(Mode::Load, m_db, 2);
    d.OnOpen();
    SetText(d, SaveLoadDialog::kComment, u"renamed");
    d.OnCommand(SaveLoadDialog::kAmend);
    EXPECT_EQ(m_db.ReadSlotSummary(3)->Title(), u"renamed");
    EXPECT_EQ(d.Control(SaveLoadDialog::kList)->value, 2);
    EXPECT_NE(Line(d, 2).find(u"renamed"), std::u16string::npos);

    d.OnFocus(SaveLoadDialog::kComment, true);
    SetText(d, SaveLoadDialog::kComment, std::u16string(32, u'z'));
    d.OnCommand(kDialogOk); // stores, does not load
    EXPECT_FALSE(d.Ended());
    EXPECT_EQ(m_db.ReadSlotSummary(3)->Title(), std::u16string(32, u'z'));
    // A 32-byte comment fills the field with no padding, and the line keeps its marker because
    // slot 3 is the last slot.
    EXPECT_EQ(Line(d, 2), u">03 2024/03/15 21:07:09 " + std::u16string(32, u'z') + u" ");
    d.OnCommand(kDialogOk); // the list has the keyboard again
    EXPECT_TRUE(d.Ended());
    EXPECT_EQ(d.Chosen(), 2);
}

// In Save mode neither a double-click nor comment focus ends the dialog. In Load mode a
// double-click loads only when the selected slot holds a save.
TEST_F(SaveLoadDialogTest, ADoubleClickLoadsOnlyASavedSlotInLoadMode) {
    SaveInto(3, u"third");
    SaveLoadDialog save(Mode::Save, m_db, 2, &m_source);
    save.OnOpen();
    save.OnDoubleClick(SaveLoadDialog::kList);
    save.OnFocus(SaveLoadDialog::kComment, true); // ignored: OK saves
    EXPECT_FALSE(save.Ended());

    SaveLoadDialog load(Mode::Load, m_db, 0);
    load.OnOpen();
    // Index 0 is slot 1, which is empty, so this double-click is ignored.
    load.OnDoubleClick(SaveLoadDialog::kList);
    EXPECT_FALSE(load.Ended());
    SetValue(load, SaveLoadDialog::kList, 2);
    load.OnDoubleClick(SaveLoadDialog::kList);
    EXPECT_TRUE(load.Ended());
    EXPECT_EQ(load.Chosen(), 2);
}

// Both modes run against the same database. The slot is saved again at the end of each pass so the
// second pass starts the same way.
TEST_F(SaveLoadDialogTest, DeleteAsksAndYesEmptiesTheSlotAndTheSelection) {
    SaveInto(3, u"third");
    for (Mode mode : {Mode::Load, Mode::Save}) {
        SaveLoadDialog d(mode, m_db, 2, &m_source);
        d.OnOpen();
        // Clears the previous pass's question so said holds only this pass's.
        m_ui.platform.said.clear();
        m_ui.platform.answers = {IDNO};
        d.OnCommand(SaveLoadDialog::kDelete);
        ASSERT_EQ(m_ui.platform.said.size(), 1u);
        EXPECT_EQ(m_ui.platform.said[0].text, u"3番のデータを削除してもよろしいですか？");
        EXPECT_EQ(m_ui.platform.said[0].caption, u"削除");
        EXPECT_TRUE(m_db.SlotExists(3));

        m_ui.platform.answers = {IDYES};
        d.OnCommand(SaveLoadDialog::kDelete);
        EXPECT_FALSE(m_db.SlotExists(3));
        // The deleted slot goes back to dashes but keeps the marker of the last slot, and the
        // selection is dropped.
        EXPECT_EQ(Line(d, 2), u">03 ----/--/-- --:--:-- --------------------------------");
        EXPECT_EQ(d.Control(SaveLoadDialog::kList)->value, -1);
        EXPECT_EQ(d.Control(SaveLoadDialog::kComment)->text, u"third"); // left as it was
        EXPECT_FALSE(d.Ended());
        d.OnCommand(kDialogCancel);
        // Cancel ends with kCancelled rather than an index.
        EXPECT_EQ(d.Chosen(), SaveLoadDialog::kCancelled);
        SaveInto(3, u"third");
    }
}

// QuickSave writes slot 91 with an empty title, which shows as 30 spaces like any short comment.
TEST_F(SaveLoadDialogTest, QuickSaveSlotsAreListedLikeAnyOther) {
    ASSERT_TRUE(m_db.QuickSave(m_source));
    SaveLoadDialog d(Mode::Load, m_db, -1);
    d.OnOpen();
    EXPECT_EQ(Line(d, 90), u" 91 2024/03/15 21:07:09 " + std::u16string(30, u' ') + u" ");
}

} // namespace
} // namespace velmor
