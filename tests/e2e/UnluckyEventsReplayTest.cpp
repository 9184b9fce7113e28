// The sample game under unlucky events, headless, as a player meets them: a save file that
// another program holds while the game saves, a save slot whose header was damaged, and
// the window menu's requests while the title fades in. Each is told or acted on, the game
// goes on where it was, and the run ends with 0.

#include "GameRun.h"
#include "script/dialogs/SaveLoadDialog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace {

using namespace velmor;
using namespace velmor::test;

class UnluckyEventsReplayTest : public GameRun {
protected:
    UnluckyEventsReplayTest() : GameRun("unlucky") {}

    std::filesystem::path SaveFile() const { return m_root / "xdg/tessaly/velmor_trial/save.dat"; }
    // Runs `sql` on the save file with a connection of the test's own.
    void Exec(sqlite3* db, const std::string& sql) {
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (size_t at = 0; (at = m_trace.find(event, at)) != std::string::npos; ++at) {
            ++n;
        }
        return n;
    }
};

// A new game to its first page wait.
const std::string kToFirstWait = kToTitle + Click(TitleItem(TitleScreen::kStart)) + "until wait\n";

TEST_F(UnluckyEventsReplayTest, ASaveTheFileRefusesIsToldAndTheGameReadsOn) {
    // A first run makes the save file; then another program holds it for the whole second
    // run, in which the player quick-saves at the first page and reads on.
    ASSERT_EQ(Play(kToFirstWait + "quit\n", "", "first"), 0) << Diagnostics();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(SaveFile().c_str(), &other), SQLITE_OK);
    Exec(other, "BEGIN EXCLUSIVE;");
    ASSERT_EQ(Play(kToFirstWait + Click(kQuickSaveButton) + "frames 5\n" + Click(kMiddle) +
                       "until wait\nquit\n",
                   "", "held"),
              0)
        << Diagnostics();
    Exec(other, "ROLLBACK;");
    EXPECT_EQ(sqlite3_close(other), SQLITE_OK);

    // The start could not read the records and said so; the quick save said it failed,
    // saved nothing, and the next page came as after any click; the records read could not
    // be written back over the file's, so the end of the run left it alone.
    EXPECT_EQ(Count("msgbox \"ロードできませんでした。(database is locked)\" -> ok"), 1) << m_trace;
    EXPECT_EQ(Count("msgbox \"セーブできませんでした。(database is locked)\" -> ok"), 1) << m_trace;
    EXPECT_EQ(m_trace.find("quicksave"), std::string::npos) << m_trace;
    EXPECT_EQ(m_trace.find("notice"), std::string::npos) << m_trace;
    EXPECT_EQ(m_trace.find("globals written"), std::string::npos) << m_trace;
    EXPECT_EQ(Count(" wait\n"), 2) << m_trace;
    EXPECT_NE(m_trace.find("exit 0"), std::string::npos);
}

TEST_F(UnluckyEventsReplayTest, ADamagedSlotIsRefusedInTheLoadDialogAndTheTitleStays) {
    std::string first = kToFirstWait + Menu(cmd::kSave) + DialogSet(SaveLoadDialog::kList, 4) +
                        DialogPress(kDialogOk) + "frames 140\nquit\n";
    ASSERT_EQ(Play(first, "", "first"), 0) << Diagnostics();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(SaveFile().c_str(), &db), SQLITE_OK);
    Exec(db, "UPDATE entry SET header=zeroblob(100) WHERE number=5;");
    sqlite3_close(db);

    // From the title's load item: slot 5 chosen and OK pressed; the dialog stays and is
    // cancelled, and the title goes on to a new game.
    std::string second = kToTitle + DialogSet(SaveLoadDialog::kList, 4) + DialogPress(kDialogOk) +
                         DialogPress(kDialogCancel) + Click(TitleItem(TitleScreen::kLoad)) +
                         "frames 10\n" + Click(TitleItem(TitleScreen::kStart)) +
                         "until wait\nquit\n";
    ASSERT_EQ(Play(second, "", "second"), 0) << Diagnostics();
    EXPECT_NE(m_trace.find("msgbox \"5番のデータは壊れているため、ロードできません。\" -> ok"),
              std::string::npos)
        << m_trace;
    EXPECT_NE(m_trace.find("dialog \"ロード\" -> -1"), std::string::npos) << m_trace;
    EXPECT_EQ(m_trace.find("load 5"), std::string::npos) << m_trace;
    EXPECT_NE(m_trace.find(" wait\n"), std::string::npos) << m_trace; // the new game reads on
}

TEST_F(UnluckyEventsReplayTest, RequestsWhileTheTitleFadesInAreNoError) {
    // Ctrl+Z answered yes, then the return to the title, in the frames the title fades in:
    // the first has no page to go back to, the second shows the title again.
    const std::string r = kPastLogo + "answer yes\n" + Menu(cmd::kStepBack) + "frames 2\n" +
                          Menu(cmd::kReturnToTitle) + "frames 60\n" +
                          Click(TitleItem(TitleScreen::kStart)) + "until wait\nquit\n";
    ASSERT_EQ(Play(r), 0) << Diagnostics();
    EXPECT_EQ(Count(" title\n"), 2) << m_trace;
    EXPECT_EQ(Stderr().find("Exception"), std::string::npos) << Stderr();
    EXPECT_NE(m_trace.find(" wait\n"), std::string::npos) << m_trace;
}

} // namespace
