// Dialog 116: the two names, eight characters a box, and an OK that waits for both.
#include "script/dialogs/NameDialog.h"
#include "DialogTestPlatform.h"
#include "script/core/GameRecords.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

using D = NameDialog;

class NameDialogTest : public ::testing::Test {
protected:
    // The boxes are checked against these names when they open.
    NameDialogTest() { records.names = {u"水瀬", u"湊"}; }
    GameRecords records;
    test::ScopedDialogPlatform p;
};

TEST_F(NameDialogTest, OpensOnTheNamesWithBoxesOfEightCharacters) {
    D dialog(records.names);
    dialog.OnOpen();
    EXPECT_EQ(dialog.Control(D::kFirst)->text, u"水瀬");
    EXPECT_EQ(dialog.Control(D::kSecond)->text, u"湊");
    // Each box takes at most eight characters.
    EXPECT_EQ(dialog.Control(D::kFirst)->limit, 8);
    EXPECT_EQ(dialog.Control(D::kSecond)->limit, 8);
}

TEST_F(NameDialogTest, OkIsRefusedWhileEitherBoxIsEmpty) {
    const struct {
        std::u16string first, second;
    } empty[] = {{u"", u"湊"}, {u"水瀬", u""}, {u"", u""}};
    for (const auto& c : empty) {
        D dialog(records.names);
        dialog.OnOpen();
        test::SetText(dialog, D::kFirst, c.first);
        test::SetText(dialog, D::kSecond, c.second);
        dialog.OnCommand(kDialogOk);
        EXPECT_FALSE(dialog.Ended());
    }
}

TEST_F(NameDialogTest, OkTakesBothNamesAndCancelNeither) {
    p.platform.play = [](DialogModel& d) {
        test::SetText(d, D::kFirst, u"");
        d.OnCommand(kDialogOk); // refused: the dialog stays
        // Eight full-width letters exactly fill the box's limit, and all eight are kept.
        test::SetText(d, D::kFirst, u"ＡＢＣＤＥＦＧＨ");
        test::SetText(d, D::kSecond, u"陸");
        d.OnCommand(kDialogOk);
    };
    OpenNameDialog(records);
    EXPECT_EQ(records.names[0], u"ＡＢＣＤＥＦＧＨ");
    EXPECT_EQ(records.names[1], u"陸");
    p.platform.play = [](DialogModel& d) {
        test::SetText(d, D::kFirst, u"別");
        d.OnCommand(kDialogCancel);
    };
    // Cancel leaves the names untouched, though the first box was changed.
    OpenNameDialog(records);
    EXPECT_EQ(records.names[0], u"ＡＢＣＤＥＦＧＨ");
    // A dialog left open with an empty box is cancelled, never half taken.
    p.platform.play = [](DialogModel& d) {
        test::SetText(d, D::kSecond, u"");
        test::SetText(d, D::kFirst, u"新");
        // The second box is empty, so OK is refused, and the platform then cancels the dialog it
        // left open.
        d.OnCommand(kDialogOk);
    };
    OpenNameDialog(records);
    EXPECT_EQ(records.names[0], u"ＡＢＣＤＥＦＧＨ");
    EXPECT_EQ(records.names[1], u"陸");
}

} // namespace
} // namespace velmor
