// The save file under unlucky events: a read-only file or folder, a full disk, another
// program's lock, global records doubled or missing, a slot whose header is damaged. For each
// with each of the player's actions (a quick save, a save in the dialog, a load, a quick
// load, the end of a run): what is told, that the game stays at its page with nothing
// raised, and that a file that could not be written keeps its rows.
#include "../FaultyDisk.h"
#include "../SaveTestSupport.h"
#include "../ScriptTestSupport.h"
#include "../dialogs/DialogTestPlatform.h"
#include "script/dialogs/SaveLoadDialog.h"
#include "script/story/GameSaves.h"
#include "script/story/GameScreen.h"
#include "textscript/ScriptRunState.h"
#include "textscript/VariableStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmor {
namespace {

using test::FaultyDisk;
using test::RawDb;

enum class Fault {
    ReadOnlyFile,
    ReadOnlyFolder,
    FullDisk,
    HeldLock,
    DoubledRows,
    MissingRow,
    Damaged
};
enum class Action { QuickSave, DialogSave, Load, QuickLoad, EndOfRun };

const char* Name(Fault f) {
    const char* names[] = {"read-only file", "read-only folder", "full disk",     "held lock",
                           "doubled rows",   "missing row",      "damaged header"};
    return names[int(f)];
}
const char* Name(Action a) {
    const char* names[] = {"quick save", "dialog save", "load", "quick load", "end of run"};
    return names[int(a)];
}

constexpr int kSavedSlot = 2;  // a dialog save the file holds
constexpr int kFreeSlot = 3;   // where the dialog saves
constexpr int kQuickSlot = 91; // the one quick save
constexpr int32_t kPage = 4;   // the page the game reads

// Every row of the file, for a comparison of before and after.
std::vector<std::vector<std::string>> Rows(const std::string& file) {
    RawDb db(file);
    auto rows = db.Rows("SELECT id, name, hex(value_bin) FROM global ORDER BY id;");
    for (auto& row : db.Rows("SELECT id, number, hex(header), hex(value_data) FROM entry "
                             "ORDER BY id;")) {
        rows.push_back(row);
    }
    return rows;
}

class SaveFaultsTest : public ::testing::Test {
protected:
    // A save file with its global records, slot 2 and a quick save in slot 91, made by a
    // game of its own as a player's earlier game would leave it.
    void MakeFile() {
        GameSession earlier(m_folder.Path());
        ASSERT_TRUE(ReadGlobalRecords(earlier));
        ASSERT_TRUE(earlier.Saves().SaveSlot(kSavedSlot, u"前の日", Source()));
        ASSERT_TRUE(earlier.Saves().QuickSave(Source()));
    }
    SlotSource Source() {
        SlotSource source;
        source.page = kPage;
        source.variables = &m_variables;
        return source;
    }
    void Damage(Fault fault) {
        RawDb db(m_folder.File());
        switch (fault) {
        case Fault::DoubledRows:
            db.Exec("INSERT INTO global(name, value_bin) SELECT name, value_bin FROM global;");
            break;
        case Fault::MissingRow:
            db.Exec("DELETE FROM global WHERE name='ALBUM';");
            break;
        case Fault::Damaged:
            db.Exec("UPDATE entry SET header=zeroblob(100) WHERE number IN (2, 91);");
            break;
        default:
            break;
        }
    }
    // The fault that acts while the game runs; none for the faults of the file's content.
    std::function<void()> Strike(Fault fault) {
        switch (fault) {
        case Fault::ReadOnlyFile:
            return Install(FaultyDisk::Fault::ReadOnlyFile);
        case Fault::ReadOnlyFolder:
            return Install(FaultyDisk::Fault::ReadOnlyFolder);
        case Fault::FullDisk:
            return Install(FaultyDisk::Fault::FullDisk);
        case Fault::HeldLock:
            return [this] {
                m_holder = std::make_unique<RawDb>(m_folder.File());
                m_holder->Exec("BEGIN EXCLUSIVE;");
            };
        default:
            return [] {};
        }
    }
    std::function<void()> Install(FaultyDisk::Fault fault) {
        return [this, fault] { m_disk = std::make_unique<FaultyDisk>(fault); };
    }
    void Heal() {
        m_disk.reset();
        m_holder.reset();
    }

    // Does `action` in a game that reads page kPage on its screen; returns whether it did
    // what the player asked.
    bool Act(Action action) {
        switch (action) {
        case Action::QuickSave:
            return QuickSave(m_game.session);
        case Action::DialogSave:
            m_ui.platform.play = [](DialogModel& d) {
                test::SetValue(d, SaveLoadDialog::kList, kFreeSlot - 1);
                d.OnCommand(kDialogOk);
            };
            return OpenSaveLoadDialog(m_game.session, SaveLoadDialog::Mode::Save) == kFreeSlot - 1;
        case Action::Load: {
            m_ui.platform.play = [](DialogModel& d) {
                test::SetValue(d, SaveLoadDialog::kList, kSavedSlot - 1);
                d.OnCommand(kDialogOk);
            };
            const int chosen = OpenSaveLoadDialog(m_game.session, SaveLoadDialog::Mode::Load);
            return chosen == kSavedSlot - 1 && LoadSavedGame(m_game.session, chosen + 1);
        }
        case Action::QuickLoad: {
            const int newest = NewestQuickSave(m_game.session);
            return newest == kQuickSlot - 1 && LoadSavedGame(m_game.session, newest + 1);
        }
        case Action::EndOfRun:
            // The run has read a new page: the records differ from the file's.
            m_game.session.records.readPages.Mark(kPage);
            WriteGlobalRecords(m_game.session);
            return m_ui.platform.said.empty();
        }
        return false;
    }

    test::SaveFolder m_folder;
    TextScript::VariableStore m_variables;
    test::GameFixture m_game{m_folder.Path()};
    test::ScopedDialogPlatform m_ui;
    std::unique_ptr<FaultyDisk> m_disk;
    std::unique_ptr<RawDb> m_holder;
};

TEST_F(SaveFaultsTest, EachFaultIsToldTheGameStaysAtItsPageAndAFileNotWrittenKeepsItsRows) {
    // What the player is told: nothing, that the save failed, that the load failed, or
    // that the slot is damaged.
    enum Told { kNothing, kSaveFailed, kLoadFailed, kDamaged };
    const struct {
        Fault fault;
        Told told[5]; // quick save, dialog save, load, quick load, end of run
    } cases[] = {
        {Fault::ReadOnlyFile, {kSaveFailed, kSaveFailed, kNothing, kNothing, kSaveFailed}},
        {Fault::ReadOnlyFolder, {kSaveFailed, kSaveFailed, kNothing, kNothing, kSaveFailed}},
        {Fault::FullDisk, {kSaveFailed, kSaveFailed, kNothing, kNothing, kSaveFailed}},
        // Another program's lock keeps even the reads out; the dialog cannot list the slots.
        {Fault::HeldLock, {kSaveFailed, kLoadFailed, kLoadFailed, kLoadFailed, kSaveFailed}},
        // Mended when the game starts: everything works.
        {Fault::DoubledRows, {kNothing, kNothing, kNothing, kNothing, kNothing}},
        {Fault::MissingRow, {kNothing, kNothing, kNothing, kNothing, kNothing}},
        {Fault::Damaged, {kNothing, kNothing, kDamaged, kDamaged, kNothing}},
    };
    const std::u16string_view prefixes[] = {
        u"", u"セーブできませんでした。(", u"ロードできませんでした。(", u"番のデータは壊れている"};
    for (const auto& c : cases) {
        for (Action action : {Action::QuickSave, Action::DialogSave, Action::Load,
                              Action::QuickLoad, Action::EndOfRun}) {
            SCOPED_TRACE(std::string(Name(c.fault)) + ", " + Name(action));
            const Told told = c.told[int(action)];
            MakeFile();
            Damage(c.fault);
            // The game starts (reading the global records, mending them) and reads a page.
            m_game.session.Saves().SetBusyLimitMs(50);
            ASSERT_TRUE(ReadGlobalRecords(m_game.session));
            GameScreen screen(m_game.session);
            TextScript::RunState().currentPage = kPage;
            m_game.session.scene.music.SetName(u"BGM01");
            const auto before = Rows(m_folder.File());
            m_ui.platform.said.clear();

            Strike(c.fault)();
            bool done = false;
            EXPECT_NO_THROW(done = Act(action));
            Heal();

            EXPECT_EQ(done, told == kNothing);
            if (told == kNothing) {
                EXPECT_TRUE(m_ui.platform.said.empty());
            } else {
                ASSERT_EQ(m_ui.platform.said.size(), 1u);
                EXPECT_NE(m_ui.platform.said[0].text.find(prefixes[told]), std::u16string::npos)
                    << Utf16ToUtf8(m_ui.platform.said[0].text);
            }
            if (told != kNothing) {
                // Nothing changed: the game reads its page with its scene, and a file that
                // could not be written is as it was.
                EXPECT_EQ(TextScript::RunState().currentPage, kPage);
                EXPECT_EQ(m_game.session.scene.music.Name(), u"BGM01");
                EXPECT_EQ(Rows(m_folder.File()), before);
            }
            if (c.fault == Fault::DoubledRows || c.fault == Fault::MissingRow) {
                RawDb db(m_folder.File());
                EXPECT_EQ(
                    db.Rows("SELECT name FROM global ORDER BY name;"),
                    (std::vector<std::vector<std::string>>{{"ALBUM"}, {"COMMON"}, {"SCENE"}}));
                EXPECT_EQ(db.Rows("SELECT count(*) FROM entry WHERE number=2;")[0][0], "1")
                    << "the slots are kept";
            }
            std::filesystem::remove(m_folder.File());
        }
    }
}

} // namespace
} // namespace velmor
