/*
 * Tests for SaveDatabase, which stores global records and numbered save slots in one SQLite file
 * inside a test folder. Each test drives the database through its public calls and then checks the
 * stored rows byte by byte through a separate RawDb connection. The fixture fixes the clock, so
 * the times written into slot headers and the names given to moved-aside files can be predicted.
 * Most tests call Start first, because it creates the file with its tables and the three global
 * records that later saves need. They also cover the quick-save ring, refused oversized saves,
 * transaction scopes, and how damaged or held files are handled.
 */
#include "script/saves/SaveDatabase.h"

#include "../SaveTestSupport.h"
#include "archive/IArchive.h"
#include "misc/Error.h"
#include "textscript/VariableStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace velmor {
namespace {

using test::Bytes;
using test::RawDb;

// Fields in SYSTEMTIME order (year, month, day of week, day, hour, minute, second, milliseconds).
// The header's time field and the suffix of a moved-aside file are both built from these values.
constexpr SYSTEMTIME kTime = {2024, 3, 5, 15, 21, 7, 9, 250}; // Friday 15 March 2024

// Appends the parts in the order given; an empty list gives an empty buffer.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}
Bytes Zeros(size_t n) {
    return Bytes(n, 0);
}
// Copies each char as one byte with no terminator, so padded fields can be written as Ascii(name)
// followed by Zeros(rest).
Bytes Ascii(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

class SaveDatabaseTest : public testing::Test {
protected:
    // m_db reads the folder's path here, so m_folder must stay declared before m_db.
    SaveDatabaseTest() : m_db(m_folder.Path()) {
        // A fixed clock makes every written timestamp and every broken-file suffix the same on
        // each run.
        m_db.SetClock([] { return kTime; });
    }

    // The defaults a start brings: two names and nothing else. Tests compare loaded data against
    // this value to tell file content from defaults.
    GlobalSaveData Defaults() const {
        GlobalSaveData data;
        data.common.names = {u"山田", u"太郎"};
        return data;
    }
    // Creates the file as the first start does.
    void Start() {
        GlobalSaveData data = Defaults();
        m_db.LoadGlobals(data);
    }
    // The page defaults to 1, and a null variables pointer stands for a snapshot with no
    // variables.
    SlotSource Source(const TextScript::VariableStore* variables, int32_t page = 1) const {
        SlotSource source;
        source.page = page;
        source.variables = variables;
        return source;
    }
    // Returns -1 when the slot holds no variable named gen, so a missing value never matches a
    // real generation.
    int32_t Gen(int slot) {
        for (const SavedVariable& v : m_db.LoadSlot(slot).variables) {
            if (v.name == u"gen") {
                return v.value;
            }
        }
        return -1;
    }
    // Reads entry numbers straight from the file, in ascending order, so the checks see what was
    // committed rather than what the database object reports.
    std::vector<std::string> Numbers() {
        std::vector<std::string> out;
        for (const auto& row :
             RawDb(m_folder.File()).Rows("SELECT number FROM entry ORDER BY number;")) {
            out.push_back(row[0]);
        }
        return out;
    }

    // The lines and boxTexts of m_platform are what the tests inspect for messages and boxes.
    test::SaveFolder m_folder;
    SaveDatabase m_db;
    test::RecordingPlatform m_platform;
};

TEST_F(SaveDatabaseTest, FirstStartCreatesTheTablesAndTheThreeGlobalRecords) {
    ASSERT_FALSE(std::filesystem::exists(m_folder.File()));
    Start();

    RawDb raw(m_folder.File());
    // Exactly two tables, in creation order; an extra table or a changed column list fails here.
    EXPECT_EQ(raw.Rows("SELECT sql FROM sqlite_master ORDER BY rowid;"),
              (std::vector<std::vector<std::string>>{
                  {"CREATE TABLE global (id INTEGER PRIMARY KEY, name TEXT, value_text TEXT, "
                   "value_bin BLOB)"},
                  {"CREATE TABLE entry (id INTEGER PRIMARY KEY, number INTEGER, header BLOB, "
                   "backlog BLOB, value_data BLOB)"}}));
    EXPECT_EQ(raw.Rows("SELECT id, name, value_text, typeof(value_bin) FROM global ORDER BY id;"),
              (std::vector<std::vector<std::string>>{{"1", "SCENE", "NULL", "blob"},
                                                     {"2", "ALBUM", "NULL", "blob"},
                                                     {"3", "COMMON", "NULL", "blob"}}));
    // COMMON: last slot -1, the names in UTF-16 with their zeros, no page read.
    Bytes common = Concat({{0xFF, 0xFF, 0xFF, 0xFF},
                           {0x71, 0x5C, 0x30, 0x75},
                           Zeros(124),
                           {0x2A, 0x59, 0xCE, 0x90},
                           Zeros(124),
                           Zeros(2048)});
    ASSERT_EQ(common.size(), 2308u);
    EXPECT_EQ(raw.Blob("SELECT value_bin FROM global WHERE name='COMMON';"), common);
    // With no scenes or albums, each list is stored as a single terminating zero byte.
    EXPECT_EQ(raw.Blob("SELECT value_bin FROM global WHERE name='SCENE';"), Bytes{0});
    EXPECT_EQ(raw.Blob("SELECT value_bin FROM global WHERE name='ALBUM';"), Bytes{0});
    EXPECT_EQ(raw.Rows("SELECT count(*) FROM entry;")[0][0], "0");
    EXPECT_EQ(m_platform.lines, std::vector<std::string>{"globals written"});
}

TEST_F(SaveDatabaseTest, GlobalsAreWrittenInTheirLayoutAndReadBack) {
    Start();
    GlobalSaveData data = Defaults();
    data.common.lastSlot = 4;
    data.common.names = {u"名", u""};
    data.common.readPages[0] = 0x80;    // page 0
    data.common.readPages[2047] = 0x01; // page 16383
    data.scenes = {u"回想", u"S02"};
    data.album = {u"B01"};
    m_db.SaveGlobals(data);

    RawDb raw(m_folder.File());
    Bytes common = *raw.Blob("SELECT value_bin FROM global WHERE name='COMMON';");
    ASSERT_EQ(common.size(), 2308u);
    // The last slot is a little-endian int32, so 4 gives 4, 0, 0, 0; the first name follows at
    // offset 4.
    EXPECT_EQ(Bytes(common.begin(), common.begin() + 8), (Bytes{4, 0, 0, 0, 0x0D, 0x54, 0, 0}));
    // The second name is empty, so its field at 4 + 128 = 132 starts with a zero.
    EXPECT_EQ(common[132], 0);
    // The page bits start at 260 = 4 + 128 + 128. Page 0 is the high bit of the first byte, which
    // is why it is 0x80.
    EXPECT_EQ(common[260], 0x80);
    // Page 16383 = 2047 * 8 + 7 is the lowest bit of the last byte, at 260 + 2047 = 2307.
    EXPECT_EQ(common[2307], 0x01);
    EXPECT_EQ(raw.Blob("SELECT value_bin FROM global WHERE name='SCENE';"),
              (Bytes{0x89, 0xF1, 0x91, 0x7A, 0, 'S', '0', '2', 0, 0}));
    EXPECT_EQ(raw.Blob("SELECT value_bin FROM global WHERE name='ALBUM';"),
              (Bytes{'B', '0', '1', 0, 0}));

    // A later start reads the file, not the defaults it brings.
    GlobalSaveData read = Defaults();
    // LoadGlobals overwrites the defaults passed in, so equality with data proves the values came
    // from the file.
    m_db.LoadGlobals(read);
    EXPECT_EQ(read, data);
    EXPECT_EQ(m_platform.lines.back(), "globals read");
}

// The slot's header and variables checked byte by byte against their layout.
TEST_F(SaveDatabaseTest, SlotRowHasTheHeaderLayoutANullBacklogAndTheVariables) {
    Start();
    TextScript::VariableStore variables;
    variables.Set(u"A", 1);
    variables.Set(u"名前", -2);
    // The frame is filled in one colour, so every thumbnail pixel must have that colour whatever
    // scaling is used.
    ComPtr<DxDraw::DxSurface32> frame = DxDraw::CreateSurface(32);
    ASSERT_TRUE(frame->Create(800, 600));
    frame->Fill(nullptr, 0x336699, 255);

    SlotSource source = Source(&variables, 1234);
    source.scene.background = {SceneState::kPicture, "B010000"};
    source.scene.music = {1, "bgm01"};
    source.scene.effect1 = {SceneState::kEffectLoop, "se03"};
    source.scene.effect2 = {0, "ignored"}; // a field of kind 0 keeps no name
    source.frame = frame.Get();
    ASSERT_TRUE(m_db.SaveSlot(5, u"テスト", source));

    RawDb raw(m_folder.File());
    Bytes header = *raw.Blob("SELECT header FROM entry WHERE number=5;");
    // 4 + 36 title + 16 time + 4 page + 40 bitmap header + 65536 pixels + 5 scene fields of 32 =
    // 65796.
    ASSERT_EQ(header.size(), 65796u);
    auto at = [&](size_t offset, size_t n) {
        return Bytes(header.begin() + offset, header.begin() + offset + n);
    };
    EXPECT_EQ(at(0, 4), Zeros(4));
    // The title field is 36 bytes: the title's six bytes, two per character, then 30 zeros.
    EXPECT_EQ(at(4, 36), Concat({{0x83, 0x65, 0x83, 0x58, 0x83, 0x67}, Zeros(30)}));
    // kTime's eight fields as little-endian 16-bit words, so milliseconds 250 becomes 0xFA, 0.
    EXPECT_EQ(at(40, 16), (Bytes{0xE8, 0x07, 3, 0, 5, 0, 15, 0, 21, 0, 7, 0, 9, 0, 0xFA, 0}));
    // Page 1234 is 0x04D2, stored little-endian.
    EXPECT_EQ(at(56, 4), (Bytes{0xD2, 0x04, 0, 0}));
    // The thumbnail's bitmap header: 40 bytes, 140 x 105, one plane, 32 bits.
    EXPECT_EQ(at(60, 16), (Bytes{40, 0, 0, 0, 140, 0, 0, 0, 105, 0, 0, 0, 1, 0, 32, 0}));
    Bytes pixels = at(100, 65536);
    // 140 * 105 pixels * 4 bytes = 58800. Each pixel holds the fill colour's low byte first and a
    // fourth byte of 0; the rest of the 65536-byte area stays zero.
    for (size_t i = 0; i < 58800; i += 4) {
        ASSERT_EQ(Bytes(pixels.begin() + i, pixels.begin() + i + 4), (Bytes{0x99, 0x66, 0x33, 0}))
            << i;
    }
    EXPECT_EQ(Bytes(pixels.begin() + 58800, pixels.end()), Zeros(65536 - 58800));
    // Each scene field is one kind byte, the name, then zero padding to 32: 1 + 7 + 24.
    EXPECT_EQ(at(65636, 32), Concat({{2}, Ascii("B010000"), Zeros(24)}));
    // The field between the background and the music is left unset by this source, so all 32 bytes
    // stay zero.
    EXPECT_EQ(at(65668, 32), Zeros(32));
    EXPECT_EQ(at(65700, 32), Concat({{1}, Ascii("bgm01"), Zeros(26)}));
    EXPECT_EQ(at(65732, 32), Concat({{2}, Ascii("se03"), Zeros(27)}));
    // effect2 has kind 0, so even its name is not written.
    EXPECT_EQ(at(65764, 32), Zeros(32));

    EXPECT_EQ(raw.Rows("SELECT typeof(backlog) FROM entry WHERE number=5;")[0][0], "null");
    // The variables in the store's order, each name, its zero and its value, then a zero.
    std::map<std::u16string, Bytes> records = {
        {u"A", {'A', 0, 1, 0, 0, 0}},
        {u"名前", {0x96, 0xBC, 0x91, 0x4F, 0, 0xFE, 0xFF, 0xFF, 0xFF}}};
    Bytes values;
    std::vector<SavedVariable> inOrder;
    // The expected bytes are built in the store's own iteration order, so the test does not depend
    // on what that order is.
    for (const auto& [key, record] : variables) {
        std::u16string name(record.name);
        values = Concat({values, records.at(name)});
        inOrder.push_back({name, record.value});
    }
    // The variable records are followed by a single terminating zero byte.
    EXPECT_EQ(raw.Blob("SELECT value_data FROM entry WHERE number=5;"), Concat({values, {0}}));
    EXPECT_EQ(m_platform.lines.back(), "save 5");

    LoadedSlot loaded = m_db.LoadSlot(5);
    EXPECT_EQ(loaded.page, 1234);
    // Because the kind-0 name is dropped on save, the loaded effect2 equals an empty field.
    source.scene.effect2 = {};
    EXPECT_EQ(loaded.scene, source.scene);
    EXPECT_EQ(loaded.variables, inOrder);
    EXPECT_EQ(m_platform.lines.back(), "load 5");

    std::optional<SlotSummary> summary = m_db.ReadSlotSummary(5);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->Title(), u"テスト");
    EXPECT_EQ(summary->time.wSecond, 9);
    SlotThumbnail thumbnail = m_db.ReadSlotThumbnail(5);
    ComPtr<DxDraw::DxSurface32> picture = thumbnail.MakeSurface();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 140);
    // Slot 6 was never saved, so it has no picture.
    EXPECT_FALSE(m_db.ReadSlotThumbnail(6).HasPicture());
}

TEST_F(SaveDatabaseTest, ThumbnailComesFromThePreparedPictureOfTheBackground) {
    Start();
    // A second folder serves as the picture archive, kept apart from the save file's folder.
    test::SaveFolder data;
    std::filesystem::create_directories(data.Path() + "/thumb");
    ComPtr<DxDraw::DxSurface32> prepared = DxDraw::CreateSurface(32);
    ASSERT_TRUE(prepared->Create(280, 210));
    prepared->Fill(nullptr, 0x102030, 255);
    // The loader goes by the first bytes, so a BMP under the .png name serves.
    ASSERT_TRUE(prepared->SaveBmp32(Utf8ToUtf16(data.Path() + "/thumb/B01.png")));
    ComPtr<IArchive> pictures = CreateDirArchive(Utf8ToUtf16(data.Path()));
    ComPtr<DxDraw::DxSurface32> frame = DxDraw::CreateSurface(32);
    ASSERT_TRUE(frame->Create(800, 600));

    SlotSource source = Source(nullptr);
    source.pictures = pictures.Get();
    source.frame = frame.Get();
    struct Case {
        uint8_t kind;
        const char* name;
        uint8_t blue;                                         // of the thumbnail's first pixel
    } cases[] = {{SceneState::kPicture, "B010000", 0x30},     // thumb/B01 exists
                 {SceneState::kPicture, "C020000", 0x00},     // no thumb/C02: the frame
                 {SceneState::kCharacters, "B010000", 0x00}}; // not a picture: the frame
    for (const Case& c : cases) {
        source.scene.background = {c.kind, c.name};
        ASSERT_TRUE(m_db.SaveSlot(1, u"", source));
        // Offset 100 is the first byte of the pixel data, which is the first pixel's blue. The
        // frame was never filled, so falling back to it gives 0.
        EXPECT_EQ(m_db.ReadHeader(1)[100], c.blue) << c.name;
    }
}

TEST_F(SaveDatabaseTest, TenQuickSavesFillTheRingNewestFirst) {
    Start();
    TextScript::VariableStore variables;
    for (int i = 1; i <= 10; ++i) {
        variables.Set(u"gen", i);
        ASSERT_TRUE(m_db.QuickSave(Source(&variables)));
        // After every save the value stays 90. Per NewestQuickSaveIsTheLowestRingSlotPresent, it
        // is one less than the lowest ring slot present, and the newest save always lands in 91.
        EXPECT_EQ(m_db.FindNewestQuickSave(), 90);
    }
    EXPECT_EQ(Numbers(),
              (std::vector<std::string>{"91", "92", "93", "94", "95", "96", "97", "98", "99"}));
    EXPECT_EQ(m_platform.lines.back(), "quicksave");
    for (int slot = 91; slot <= 99; ++slot) {
        // Nine slots hold generations 10 down to 2; generation 1 has been pushed out of the ring.
        EXPECT_EQ(Gen(slot), 10 - (slot - 91)) << slot;
    }
}

TEST_F(SaveDatabaseTest, NewestQuickSaveIsTheLowestRingSlotPresent) {
    Start();
    EXPECT_EQ(m_db.FindNewestQuickSave(), -1);
    ASSERT_TRUE(m_db.SaveSlot(90, u"", Source(nullptr)));
    ASSERT_TRUE(m_db.SaveSlot(93, u"", Source(nullptr)));
    ASSERT_TRUE(m_db.SaveSlot(97, u"", Source(nullptr)));
    // 93 is the lowest ring slot present and gives 92. Slot 90 is saved too but does not count,
    // since the ring shown runs from 91 to 99.
    EXPECT_EQ(m_db.FindNewestQuickSave(), 92);
}

TEST_F(SaveDatabaseTest, VariablesRoundTripAndAnEmptySnapshotIsOneZeroByte) {
    Start();
    ASSERT_TRUE(m_db.SaveSlot(1, u"", Source(nullptr)));
    TextScript::VariableStore empty;
    ASSERT_TRUE(m_db.SaveSlot(2, u"", Source(&empty)));
    TextScript::VariableStore variables;
    variables.Set(u"好感度", 7);
    variables.Set(u"flag", INT32_MIN);
    ASSERT_TRUE(m_db.SaveSlot(3, u"", Source(&variables)));

    RawDb raw(m_folder.File());
    // A null variables pointer and an empty store both store one zero byte.
    EXPECT_EQ(raw.Blob("SELECT value_data FROM entry WHERE number=1;"), Bytes{0});
    EXPECT_EQ(raw.Blob("SELECT value_data FROM entry WHERE number=2;"), Bytes{0});
    EXPECT_TRUE(m_db.LoadSlot(2).variables.empty());
    std::vector<SavedVariable> loaded = m_db.LoadSlot(3).variables;
    std::sort(loaded.begin(), loaded.end(),
              [](const SavedVariable& a, const SavedVariable& b) { return a.name < b.name; });
    // The order is sorted before comparing, so only names and values are checked, including
    // INT32_MIN.
    EXPECT_EQ(loaded, (std::vector<SavedVariable>{{u"flag", INT32_MIN}, {u"好感度", 7}}));
}

TEST_F(SaveDatabaseTest, VariablesThatDoNotFitRefuseTheSaveAndWriteNothing) {
    Start();
    TextScript::VariableStore small;
    small.Set(u"gen", 1);
    ASSERT_TRUE(m_db.QuickSave(Source(&small)));
    // 1,000 names of 28 bytes and 1,000 of 29, each with its zero and value, and the end:
    // 67,001 bytes.
    TextScript::VariableStore big;
    for (int i = 0; i < 2000; ++i) {
        // Indices 0 to 999 give 28-byte names, and 1000 to 1999 give four digits and 29 bytes. The
        // total is 1000 * 33 + 1000 * 34 + 1 = 67001.
        big.Set(Utf8ToUtf16(Format8("variable_with_a_long_name%03d", i)), i);
    }
    // Clearing first means only the boxes of the two refusals are counted.
    m_platform.boxTexts.clear();
    EXPECT_FALSE(m_db.SaveSlot(7, u"", Source(&big)));
    EXPECT_FALSE(m_db.QuickSave(Source(&big)));
    EXPECT_EQ(m_platform.boxTexts.size(), 2u);
    EXPECT_NE(m_platform.boxTexts[0].find(u"67001"), std::u16string::npos);
    // The refused quick save did not shift the ring, so slot 91 still holds generation 1.
    EXPECT_EQ(Numbers(), std::vector<std::string>{"91"});
    EXPECT_EQ(Gen(91), 1);
}

TEST_F(SaveDatabaseTest, SetTitleChangesOnlyTheTitleOfAnExistingSlot) {
    Start();
    // SetTitle on a slot that does not exist creates no row.
    m_db.SetTitle(4, u"コメント");
    EXPECT_FALSE(m_db.SlotExists(4));
    EXPECT_TRUE(Numbers().empty());

    ASSERT_TRUE(m_db.SaveSlot(4, u"a much longer first title", Source(nullptr)));
    Bytes before = m_db.ReadHeader(4);
    m_db.SetTitle(4, u"テスト");
    Bytes after = m_db.ReadHeader(4);
    EXPECT_EQ(Bytes(after.begin() + 4, after.begin() + 40),
              Concat({{0x83, 0x65, 0x83, 0x58, 0x83, 0x67}, Zeros(30)}));
    // Blanking the title field in both copies and then comparing shows that nothing else in the
    // header changed.
    std::fill(before.begin() + 4, before.begin() + 40, 0);
    std::fill(after.begin() + 4, after.begin() + 40, 0);
    EXPECT_EQ(after, before);
}

TEST_F(SaveDatabaseTest, TitlesAreCutWholeToThirtyFiveBytes) {
    Start();
    // Eighteen two-byte characters make 36 bytes, more than 35. The title is cut to 17 whole
    // characters (34 bytes), leaving offsets 38 and 39 zero.
    ASSERT_TRUE(m_db.SaveSlot(1, std::u16string(18, u'あ'), Source(nullptr)));
    EXPECT_EQ(m_db.ReadSlotSummary(1)->Title(), std::u16string(17, u'あ'));
    Bytes header = m_db.ReadHeader(1);
    EXPECT_EQ(header[4 + 33], 0xA0); // the second byte of the 17th character
    EXPECT_EQ(Bytes(header.begin() + 4 + 34, header.begin() + 40), Zeros(2));
}

TEST_F(SaveDatabaseTest, AHeaderOfTheWrongSizeIsRefused) {
    Start();
    RawDb raw(m_folder.File());
    // This row bypasses SaveSlot, so its header is 100 bytes instead of 65796.
    raw.Exec("INSERT INTO entry(number, header, value_data) VALUES(8, zeroblob(100), x'00');");

    EXPECT_THROW(m_db.LoadSlot(8), ExceptionHandleT);
    EXPECT_THROW(m_db.ReadHeader(8), ExceptionHandleT);
    // SetTitle asserts; the box's default (abort) raises, and the header stays as it was.
    EXPECT_THROW(m_db.SetTitle(8, u"x"), ExceptionHandleT);
    EXPECT_NE(m_platform.boxTexts.back().find(u"size == sizeof(SAVEDATA2)"), std::u16string::npos);
    EXPECT_EQ(raw.Blob("SELECT header FROM entry WHERE number=8;"), Zeros(100));
    // Depth 0 shows that no failure left a scope open.
    EXPECT_EQ(m_db.Depth(), 0);
    // The list and the preview take what is there.
    EXPECT_TRUE(m_db.ReadSlotSummary(8));
    EXPECT_FALSE(m_db.ReadSlotThumbnail(8).HasPicture());
}

TEST_F(SaveDatabaseTest, MissingSlotIsAnErrorWithTheConnectionsMessage) {
    Start();
    try {
        m_db.LoadSlot(12);
        FAIL() << "no error";
    } catch (const ExceptionHandleT& e) {
        EXPECT_EQ(e.Source(), u"script/scr_gui");
        EXPECT_FALSE(e.Message().empty());
    }
    EXPECT_EQ(m_db.Depth(), 0);
}

TEST_F(SaveDatabaseTest, AFailureInsideAScopeWritesNothing) {
    Start();
    TextScript::VariableStore variables;
    // The scope wraps both calls in one transaction; a raise before Leave rolls back the save of
    // slot 1.
    EXPECT_THROW(
        {
            SaveDatabase::Scope scope(m_db);
            m_db.SaveSlot(1, u"", Source(&variables));
            m_db.ReadHeader(2); // missing: raises
            scope.Leave();
        },
        ExceptionHandleT);
    EXPECT_FALSE(m_db.SlotExists(1));

    // A failure caught inside still spoils the whole transaction.
    EXPECT_THROW(
        {
            SaveDatabase::Scope scope(m_db);
            m_db.SaveSlot(1, u"", Source(&variables));
            EXPECT_THROW(m_db.ReadHeader(2), ExceptionHandleT);
            scope.Leave();
        },
        ExceptionHandleT);
    EXPECT_FALSE(m_db.SlotExists(1));
    EXPECT_EQ(m_db.Depth(), 0);
}

TEST_F(SaveDatabaseTest, DeleteAndListSlots) {
    Start();
    ASSERT_TRUE(m_db.SaveSlot(1, u"one", Source(nullptr)));
    ASSERT_TRUE(m_db.SaveSlot(99, u"last", Source(nullptr)));
    ASSERT_TRUE(m_db.SaveSlot(3, u"three", Source(nullptr)));
    m_db.DeleteSlot(3);
    std::vector<std::optional<SlotSummary>> slots = m_db.ListSlots();
    // One entry per slot from 1 to 99, with index i holding slot i + 1. Slot 3 was deleted, so
    // only indices 0 and 98 are filled.
    ASSERT_EQ(slots.size(), 99u);
    for (int i = 0; i < 99; ++i) {
        EXPECT_EQ(slots[i].has_value(), i == 0 || i == 98) << i;
    }
    EXPECT_EQ(slots[98]->title, "last");
}

TEST_F(SaveDatabaseTest, AFolderWhereTheFileCannotBeMadeGivesTheOpenMessage) {
    // The folder does not exist, so the file cannot be created there.
    SaveDatabase db(m_folder.Path() + "/missing");
    GlobalSaveData data = Defaults();
    try {
        db.LoadGlobals(data);
        FAIL() << "no error";
    } catch (const ExceptionHandleT& e) {
        EXPECT_EQ(e.Source(), u"script/scr_gui");
        EXPECT_EQ(e.Line(), 3410);
        EXPECT_EQ(e.Message(), u"セーブファイルを開けません\n");
    }
    EXPECT_EQ(db.Depth(), 0);
}

// A damaged file is kept under another name, the player is told, and the game goes on with a
// new file.
TEST_F(SaveDatabaseTest, DamagedFileIsMovedAsideAndANewOneMade) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
    } cases[] = {
        {"not a database",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(5000, 'x');
         }},
        {"truncated",
         [](const std::string& path) {
             std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
         }},
        {"another database",
         [](const std::string& path) {
             std::filesystem::remove(path);
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE other (x);", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    TextScript::VariableStore variables;
    variables.Set(u"gen", 1);
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty folder so earlier cases leave nothing behind.
        std::filesystem::remove_all(m_folder.Path());
        std::filesystem::create_directories(m_folder.Path());
        Start();
        for (int slot = 1; slot <= 10; ++slot) {
            ASSERT_TRUE(m_db.SaveSlot(slot, u"", Source(&variables)));
        }
        c.damage(m_folder.File());
        // The size is taken before LoadGlobals so the kept copy can be shown to be the damaged
        // file unchanged.
        auto damaged = std::filesystem::file_size(m_folder.File());
        m_platform.boxTexts.clear();

        GlobalSaveData data = Defaults();
        m_db.LoadGlobals(data);

        // The suffix is built from kTime's year, month, day, hour, minute and second.
        std::string kept = m_folder.File() + ".broken-20240315-210709";
        ASSERT_TRUE(std::filesystem::exists(kept));
        EXPECT_EQ(std::filesystem::file_size(kept), damaged);
        ASSERT_EQ(m_platform.boxTexts.size(), 1u);
        EXPECT_NE(m_platform.boxTexts[0].find(u"save.dat.broken-20240315-210709"),
                  std::u16string::npos);
        // The data keeps its defaults, since nothing could be read from the damaged file.
        EXPECT_EQ(data, Defaults());
        EXPECT_EQ(RawDb(m_folder.File()).Rows("PRAGMA integrity_check;")[0][0], "ok");
        // The new file starts without the old slots.
        EXPECT_FALSE(m_db.SlotExists(1));
        ASSERT_TRUE(m_db.SaveSlot(1, u"", Source(&variables)));
    }
}

TEST_F(SaveDatabaseTest, DoubledOrMissingRecordsAreMendedAndAFileHeldElsewhereStays) {
    // Decided from the content: a save file of ours keeps its slots, whatever its global
    // rows; a start that cannot even read it (another program holds it) raises and moves
    // nothing aside.
    const struct {
        const char* what;
        const char* change; // SQL run on the file before the start
        bool held;
    } cases[] = {
        {"COMMON twice",
         "INSERT INTO global(name, value_bin) SELECT name, value_bin FROM global "
         "WHERE name='COMMON';",
         false},
        {"every record twice",
         "INSERT INTO global(name, value_bin) SELECT name, value_bin FROM global;", false},
        {"ALBUM missing", "DELETE FROM global WHERE name='ALBUM';", false},
        {"no record", "DELETE FROM global;", false},
        {"held by another", "", true},
    };
    TextScript::VariableStore variables;
    // Set once for all cases. In the held case LoadGlobals must raise rather than wait on the
    // exclusive lock.
    m_db.SetBusyLimitMs(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_folder.Path());
        std::filesystem::create_directories(m_folder.Path());
        Start();
        GlobalSaveData named = Defaults();
        named.common.names = {u"星野", u"灯"};
        m_db.SaveGlobals(named);
        ASSERT_TRUE(m_db.SaveSlot(4, u"", Source(&variables)));
        RawDb raw(m_folder.File());
        raw.Exec(c.change);
        if (c.held) {
            // Another connection holds an exclusive lock, so the start cannot read the file at
            // all.
            raw.Exec("BEGIN EXCLUSIVE;");
        }
        m_platform.boxTexts.clear();

        GlobalSaveData data = Defaults();
        if (c.held) {
            EXPECT_THROW(m_db.LoadGlobals(data), ExceptionHandleT);
            raw.Exec("COMMIT;");
        } else {
            m_db.LoadGlobals(data);
        }

        EXPECT_TRUE(m_platform.boxTexts.empty()); // nothing was moved aside
        // The folder holds only the save file; any moved-aside copy would make this count larger.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()),
                                std::filesystem::directory_iterator()),
                  1);
        EXPECT_TRUE(m_db.SlotExists(4));
        // After mending, each of the three records exists exactly once, whether it had been
        // doubled or missing.
        EXPECT_EQ(raw.Rows("SELECT name FROM global ORDER BY name;"),
                  (std::vector<std::vector<std::string>>{{"ALBUM"}, {"COMMON"}, {"SCENE"}}));
        // A record that was there keeps what it held; one made anew starts empty.
        const bool commonKept = std::string(c.what) != "no record";
        if (!c.held) {
            // Only in the no-record case is COMMON made anew, so the defaults' name comes back;
            // otherwise the saved name survives.
            EXPECT_EQ(data.common.names[0], commonKept ? u"星野" : u"山田");
            m_db.SaveGlobals(data); // and the records are written again as every run does
        }
    }
}

TEST_F(SaveDatabaseTest, AStartCutShortBeforeTheFirstCommitIsCompletedByTheNext) {
    // A zero-byte file counts as an unfinished first start: it is completed without a box, not
    // moved aside.
    std::ofstream(m_folder.File()).close(); // an empty file, as an interrupted first start leaves
    Start();
    EXPECT_EQ(RawDb(m_folder.File()).Rows("SELECT count(*) FROM global;")[0][0], "3");
    EXPECT_TRUE(m_platform.boxTexts.empty());
}

} // namespace
} // namespace velmor
