/*
 * Keeps the game's save file, a SQLite database of three global records and numbered slot rows,
 * behind calls that raise on any failure. Enter and Leave count nesting levels: only the outermost
 * Enter opens the file and begins a transaction, and only the outermost Leave commits and closes
 * it. Each operation wraps its statements in a Scope, so operations called inside others join the
 * same transaction. Abandon marks the transaction failed, so the outer level rolls it back. Query
 * wraps one prepared statement. CheckFile sorts the opened file into empty, damaged or ready, and
 * LoadGlobals acts on that: it reads the file, fills an empty one, or moves a damaged one aside
 * and starts afresh.
 */
#include "script/saves/SaveDatabase.h"

#include "lib/SQLite3Statement.h"
#include "lib/Text.h"
#include "misc/Debug.h"
#include "misc/Error.h"
#include "platform/Platform.h"
#include "textscript/VariableStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <iterator>
#include <memory>
#include <span>
#include <sys/stat.h>

namespace velmor {

namespace {

constexpr char16_t kSource[] = u"script/scr_gui";

// The error lines of the save database, in the engine's own numbering.
constexpr int kLineOpen = 3410;
constexpr int kLineCommit = 3418;
constexpr int kLineCheck = 3424;
constexpr int kLineCreate = 3432;
constexpr int kLineMoveAside = 3440;
constexpr int kLineSlotExists = 3452;
constexpr int kLineReadHeader = 3470;
constexpr int kLineWriteHeader = 3500;
constexpr int kLineClearBacklog = 3530;
constexpr int kLineWriteValues = 3550;
constexpr int kLineReadValues = 3570;
constexpr int kLineRenumber = 3590;
constexpr int kLineDelete = 3605;
constexpr int kLineSetTitle = 3612;
constexpr int kLineSetTitleAssert = 3615;
constexpr int kLineFindQuick = 3640;
constexpr int kLineWriteGlobal = 3660;
constexpr int kLineReadGlobal = 3680;

// The three arrays are indexed by the value of Global and must list the records in the same order.
const char16_t* const kUpdateGlobal[] = {
    u"UPDATE global SET value_bin=? WHERE name='SCENE';",
    u"UPDATE global SET value_bin=? WHERE name='ALBUM';",
    u"UPDATE global SET value_bin=? WHERE name='COMMON';",
};
const char16_t* const kSelectGlobal[] = {
    u"SELECT value_bin FROM global WHERE name='SCENE';",
    u"SELECT value_bin FROM global WHERE name='ALBUM';",
    u"SELECT value_bin FROM global WHERE name='COMMON';",
};
const char16_t* const kGlobalNames[] = {u"SCENE", u"ALBUM", u"COMMON"};

constexpr char16_t kSelectHeader[] = u"SELECT header FROM entry WHERE number=?;";
constexpr char16_t kSelectNumber[] = u"SELECT number FROM entry WHERE number=?;";

void Trace(std::string_view event, std::string_view details = {}) {
    if (HasPlatform()) {
        GetPlatform().Trace(event, details);
    }
}

bool FileExists(const std::string& path) {
    struct stat info;
    // lstat also finds a dangling symbolic link, so a name held by one is never reused as a
    // target.
    return ::lstat(path.c_str(), &info) == 0;
}

// Result codes that say the file is not a database, or a damaged one.
bool IsBroken(int code) {
    // The low byte is SQLite's primary result code, so extended codes such as a corrupt-table
    // variant still count as SQLITE_CORRUPT.
    int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

} // namespace

// One statement of an operation: prepared at construction (a failure raises), released
// with its bindings cleared when the operation is done.
class SaveDatabase::Query {
public:
    Query(SaveDatabase& db, const char16_t* sql, int line) : m_db(db), m_line(line) {
        // A null handle means no Enter is active; both that case and a failed prepare raise with
        // this query's line.
        if (!db.m_pDB || db.m_pDB->Prepare(m_pStmt, sql) != SQLITE_OK) {
            db.Fail(line);
        }
        // The reset readies a statement that may come back from an earlier use.
        sqlite3_reset(m_pStmt->Handle());
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    // Bindings are cleared on release, so the next user of the statement starts with none bound.
    ~Query() { sqlite3_clear_bindings(m_pStmt->Handle()); }

    void Int(int index, int value) { Check(sqlite3_bind_int(m_pStmt->Handle(), index, value)); }
    // The bytes must stay as they are until the statement is done.
    void Blob(int index, const std::vector<uint8_t>& bytes) {
        // SQLITE_STATIC lets SQLite read the caller's bytes in place instead of copying them,
        // which is why the vector must outlive the step.
        Check(sqlite3_bind_blob(m_pStmt->Handle(), index, bytes.data(), int(bytes.size()),
                                SQLITE_STATIC));
    }
    void Text(int index, const char16_t* text) {
        Check(sqlite3_bind_text16(m_pStmt->Handle(), index, text, -1, SQLITE_STATIC));
    }
    // True for a row, false when the statement is done; anything else raises.
    bool Step() {
        int result = m_pStmt->Step();
        if (result == SQLite3Statement::kRow) {
            return true;
        }
        if (result != SQLite3Statement::kDone) {
            m_db.Fail(m_line);
        }
        return false;
    }
    // A step that must give a row.
    void StepRow() {
        if (!Step()) {
            m_db.Fail(m_line);
        }
    }
    std::span<const uint8_t> Column(int column) {
        const void* data = sqlite3_column_blob(m_pStmt->Handle(), column);
        int size = sqlite3_column_bytes(m_pStmt->Handle(), column);
        // Both a NULL column and a zero-length blob give an empty span.
        if (!data || size <= 0) {
            return {};
        }
        return {static_cast<const uint8_t*>(data), size_t(size)};
    }
    // Makes the statement ready for another use.
    void Reset() {
        sqlite3_reset(m_pStmt->Handle());
        sqlite3_clear_bindings(m_pStmt->Handle());
    }
    // This reports rows changed by the connection's last statement, which is this one when called
    // right after Step.
    int Changes() const { return sqlite3_changes(m_db.m_pDB->Handle()); }

private:
    void Check(int result) {
        if (result != SQLITE_OK) {
            m_db.Fail(m_line);
        }
    }

    SaveDatabase& m_db;
    int m_line;
    ComPtr<SQLite3Statement> m_pStmt;
};

SYSTEMTIME LocalSystemTime() {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    ::localtime_r(&now.tv_sec, &local);
    SYSTEMTIME time;
    // struct tm counts years from 1900 and months from 0, hence the offsets.
    time.wYear = uint16_t(local.tm_year + 1900);
    time.wMonth = uint16_t(local.tm_mon + 1);
    time.wDayOfWeek = uint16_t(local.tm_wday);
    time.wDay = uint16_t(local.tm_mday);
    time.wHour = uint16_t(local.tm_hour);
    time.wMinute = uint16_t(local.tm_min);
    time.wSecond = uint16_t(local.tm_sec);
    // Nanoseconds truncate to milliseconds: 123456789 ns gives 123.
    time.wMilliseconds = uint16_t(now.tv_nsec / 1000000);
    return time;
}

SaveDatabase::SaveDatabase(const std::string& folder)
    : m_folder(folder.empty() ? std::string(".") : folder), m_clock(LocalSystemTime) {
    // Exactly one slash joins the two parts: both "saves" and "saves/" give "saves/save.dat".
    m_path = m_folder + (m_folder.back() == '/' ? "" : "/") + "save.dat";
    // The wrapper's programming errors go to the engine's assertion box.
    SetSQLiteAssertHandler(&Assert);
}

SaveDatabase::~SaveDatabase() {
    if (m_pDB) {
        m_pDB->Rollback();
        m_pDB->Close();
    }
}

void SaveDatabase::Enter() {
    if (m_nDepth++ > 0) {
        return;
    }
    m_bFailed = false;
    ComPtr<SQLite3> db = SQLite3::Create();
    db->SetBusyLimitMs(m_busyLimitMs);
    if (db->OpenPath(m_path) != SQLITE_OK || db->Begin() != SQLITE_OK) {
        // The depth goes back to 0 so the failed open does not count as an open level, and a later
        // Enter tries again.
        m_nDepth = 0;
        RaiseError(kSource, kLineOpen, ExceptionHandleT::kError, nullptr,
                   u"セーブファイルを開けません\n");
    }
    m_pDB = std::move(db);
}

void SaveDatabase::Leave() {
    if (m_nDepth <= 0) {
        VELMOR_ASSERT(m_nDepth > 0);
        return;
    }
    if (--m_nDepth > 0) {
        return;
    }
    // The handle is moved out first, so the member is already empty whichever way the commit ends.
    ComPtr<SQLite3> db = std::move(m_pDB);
    // A nested level that gave up forces a rollback here, even though the outer caller reached
    // Leave.
    if (m_bFailed) {
        db->Rollback();
        db->Close();
        RaiseError(kSource, kLineCommit, ExceptionHandleT::kError, nullptr, u"%s",
                   u"a part of the save failed; nothing was written");
    }
    if (db->Commit() != SQLITE_OK) {
        // The message is taken before Rollback, which would replace the connection's error.
        std::u16string message = db->GetErrorMessage();
        db->Rollback();
        db->Close();
        RaiseError(kSource, kLineCommit, ExceptionHandleT::kError, nullptr, u"%s", message);
    }
    db->Close();
}

void SaveDatabase::Abandon() noexcept {
    if (m_nDepth <= 0) {
        return;
    }
    // The flag stays set while outer levels unwind, so their Leave rolls back instead of
    // committing.
    m_bFailed = true;
    if (--m_nDepth > 0) {
        return;
    }
    if (m_pDB) {
        m_pDB->Rollback();
        m_pDB->Close();
        m_pDB.Reset();
    }
}

void SaveDatabase::Fail(int line) const {
    // The connection's own message is used when one is open; otherwise a fixed text explains the
    // failure.
    Fail(line, m_pDB ? std::u16string_view(m_pDB->GetErrorMessage()) : u"no database is open");
}

void SaveDatabase::Fail(int line, std::u16string_view message) const {
    RaiseError(kSource, line, ExceptionHandleT::kError, nullptr, u"%s", message);
}

// --- row operations ---

bool SaveDatabase::SlotExists(int n) {
    Scope scope(*this);
    bool exists;
    {
        Query query(*this, kSelectNumber, kLineSlotExists);
        query.Int(1, n);
        exists = query.Step();
    }
    scope.Leave();
    return exists;
}

std::vector<uint8_t> SaveDatabase::ReadHeaderRow(int n, int line) {
    Query query(*this, kSelectHeader, line);
    query.Int(1, n);
    query.StepRow();
    std::span<const uint8_t> blob = query.Column(0);
    // A wrong-sized header raises rather than returning bytes that the layout of SaveHeader could
    // not read.
    if (blob.size() != SaveHeader::kSize) {
        Fail(line, Format(u"slot %d: the header has %d bytes instead of %d", n, int(blob.size()),
                          int(SaveHeader::kSize)));
    }
    return {blob.begin(), blob.end()};
}

std::vector<uint8_t> SaveDatabase::ReadHeader(int n) {
    Scope scope(*this);
    std::vector<uint8_t> header = ReadHeaderRow(n, kLineReadHeader);
    scope.Leave();
    return header;
}

bool SaveDatabase::WriteHeader(int n, const std::vector<uint8_t>& header) {
    // The size is asserted before any transaction opens, so a bad header never touches the file.
    if (!VELMOR_ASSERT(header.size() == SaveHeader::kSize)) {
        return false;
    }
    Scope scope(*this);
    bool exists;
    {
        Query query(*this, kSelectHeader, kLineWriteHeader);
        query.Int(1, n);
        exists = query.Step();
    }
    // The select decides between update and insert, so this write never adds a second row for a
    // slot that already has one.
    if (exists) {
        Query query(*this, u"UPDATE entry SET header=? WHERE number=?;", kLineWriteHeader);
        query.Blob(1, header);
        query.Int(2, n);
        query.Step();
    } else {
        Query query(*this, u"INSERT INTO entry(number,header) VALUES(?,?);", kLineWriteHeader);
        query.Int(1, n);
        query.Blob(2, header);
        query.Step();
    }
    scope.Leave();
    return true;
}

void SaveDatabase::SetTitle(int n, std::u16string_view title) {
    Scope scope(*this);
    std::vector<uint8_t> header;
    bool exists;
    {
        Query query(*this, kSelectHeader, kLineSetTitle);
        query.Int(1, n);
        exists = query.Step();
        if (exists) {
            std::span<const uint8_t> blob = query.Column(0);
            header.assign(blob.begin(), blob.end());
        }
    }
    // A missing slot leaves the title unwritten and raises nothing.
    if (exists && header.size() != SaveHeader::kSize) {
        // Not a slot's header: it is left as it is, whatever the box is answered.
        Assert("size == sizeof(SAVEDATA2)", "script/scr_gui", kLineSetTitleAssert);
    } else if (exists) {
        WriteSaveTitle(header.data(), SaveTitleBytes(title));
        Query query(*this, u"UPDATE entry SET header=? WHERE number=?;", kLineSetTitle);
        query.Blob(1, header);
        query.Int(2, n);
        query.Step();
    }
    scope.Leave();
}

void SaveDatabase::ClearBacklog(int n) {
    Scope scope(*this);
    {
        // The first parameter stays unbound, so the column becomes NULL.
        Query query(*this, u"UPDATE entry SET backlog=? WHERE number=?;", kLineClearBacklog);
        query.Int(2, n);
        query.Step();
    }
    scope.Leave();
}

void SaveDatabase::WriteValues(int n, const std::vector<uint8_t>& valueData) {
    Scope scope(*this);
    {
        Query query(*this, u"UPDATE entry SET value_data=? WHERE number=?;", kLineWriteValues);
        query.Blob(1, valueData);
        query.Int(2, n);
        // Only an existing row is updated, so a slot without a header row stores no values;
        // WriteSlot writes the header first for this reason.
        query.Step();
    }
    scope.Leave();
}

std::vector<SavedVariable> SaveDatabase::ReadValues(int n) {
    Scope scope(*this);
    std::vector<SavedVariable> variables;
    {
        Query query(*this, u"SELECT value_data FROM entry WHERE number=?;", kLineReadValues);
        query.Int(1, n);
        query.StepRow();
        std::span<const uint8_t> blob = query.Column(0);
        variables = ReadValueData(blob.data(), blob.size());
    }
    scope.Leave();
    return variables;
}

void SaveDatabase::RenumberSlot(int from, int to) {
    Scope scope(*this);
    bool exists;
    {
        Query query(*this, kSelectNumber, kLineRenumber);
        query.Int(1, from);
        exists = query.Step();
    }
    // A missing source slot is skipped silently.
    if (exists) {
        Query query(*this, u"UPDATE entry SET number=? WHERE number=?;", kLineRenumber);
        query.Int(1, to);
        query.Int(2, from);
        query.Step();
    }
    scope.Leave();
}

void SaveDatabase::DeleteSlot(int n) {
    Scope scope(*this);
    {
        Query query(*this, u"DELETE FROM entry WHERE number=?;", kLineDelete);
        query.Int(1, n);
        query.Step();
    }
    scope.Leave();
}

int SaveDatabase::FindNewestQuickSave() {
    Scope scope(*this);
    int found = -1;
    for (int n = kQuickFirst; n <= kQuickLast && found < 0; ++n) {
        Query query(*this, kSelectHeader, kLineFindQuick);
        query.Int(1, n);
        if (query.Step()) {
            found = n - 1;
        }
    }
    scope.Leave();
    return found;
}

void SaveDatabase::WriteGlobal(Global which, const std::vector<uint8_t>& bytes) {
    Scope scope(*this);
    {
        Query query(*this, kUpdateGlobal[int(which)], kLineWriteGlobal);
        query.Blob(1, bytes);
        query.Step();
        // The three rows are made with the file; one that is gone would swallow the write.
        if (query.Changes() != 1) {
            Fail(kLineWriteGlobal,
                 Format(u"the save file has no %s record", kGlobalNames[int(which)]));
        }
    }
    scope.Leave();
}

std::vector<uint8_t> SaveDatabase::ReadGlobal(Global which) {
    Scope scope(*this);
    std::vector<uint8_t> bytes;
    {
        Query query(*this, kSelectGlobal[int(which)], kLineReadGlobal);
        // StepRow raises when the record's row is missing.
        query.StepRow();
        std::span<const uint8_t> blob = query.Column(0);
        bytes.assign(blob.begin(), blob.end());
    }
    scope.Leave();
    return bytes;
}

// --- the global records ---

namespace {

// The first column of the first row of `sql` as text ("" without a row) and the result:
// SQLITE_OK, or the code of the failure.
int FirstText(SQLite3& db, const char16_t* sql, std::string& text) {
    text.clear();
    ComPtr<SQLite3Statement> statement;
    int result = db.Prepare(statement, sql);
    if (result != SQLITE_OK) {
        return result;
    }
    result = statement->Step();
    if (result == SQLite3Statement::kRow) {
        if (const unsigned char* column = sqlite3_column_text(statement->Handle(), 0)) {
            text = reinterpret_cast<const char*>(column);
        }
        return SQLITE_OK;
    }
    // SQLITE_DONE without a row counts as success with empty text.
    return result == SQLite3Statement::kDone ? SQLITE_OK : result;
}

} // namespace

SaveDatabase::FileState SaveDatabase::CheckFile() {
    // SQLite reads the file only when a statement needs it: a file that is not a database
    // fails at the first statement, and quick_check walks every page of a damaged one.
    std::string text;
    int result = FirstText(*m_pDB, u"PRAGMA quick_check;", text);
    // A check that runs but reports anything other than "ok" also marks the file as damaged.
    if (IsBroken(result) || (result == SQLITE_OK && text != "ok")) {
        return FileState::Broken;
    }
    if (result != SQLITE_OK) {
        Fail(kLineCheck);
    }
    if (FirstText(*m_pDB, u"SELECT count(*) FROM sqlite_master;", text) != SQLITE_OK) {
        Fail(kLineCheck);
    }
    // A database with no schema objects at all, such as a newly made file, is treated as empty
    // rather than as another program's.
    if (text == "0") {
        return FileState::Empty;
    }
    // Anything else must be a save file: both tables with their columns. A table or a
    // column that is not there makes it another program's file; any other failure is the
    // disk's or the memory's, and raises.
    for (const char16_t* sql :
         {u"SELECT name, value_text, value_bin FROM global LIMIT 0;",
          u"SELECT number, header, backlog, value_data FROM entry LIMIT 0;"}) {
        result = FirstText(*m_pDB, sql, text);
        // A missing table or column fails the prepare with plain SQLITE_ERROR in the low byte.
        if ((result & 0xFF) == SQLITE_ERROR) {
            return FileState::Broken;
        }
        if (result != SQLITE_OK) {
            Fail(kLineCheck);
        }
    }
    // Mending runs inside the caller's transaction, so it commits together with the rest of the
    // load.
    MendGlobals();
    return FileState::Ready;
}

void SaveDatabase::MendGlobals() {
    // An older or another writer may have left a global record twice; the newest (the
    // highest id) is kept, as it is the one written last.
    {
        // If SCENE has rows with ids 4 and 9, the row with id 4 is deleted.
        Query query(*this,
                    u"DELETE FROM global WHERE name IN ('SCENE','ALBUM','COMMON') AND id NOT IN "
                    u"(SELECT max(id) FROM global GROUP BY name);",
                    kLineCheck);
        query.Step();
        if (const int removed = query.Changes(); removed > 0) {
            DebugPrint(u"save: %d doubled global records removed; the newest of each is kept\n",
                       removed);
        }
    }
    std::vector<const char16_t*> missing;
    for (const char16_t* name : kGlobalNames) {
        Query query(*this, u"SELECT id FROM global WHERE name=?;", kLineCheck);
        query.Text(1, name);
        if (!query.Step()) {
            missing.push_back(name);
        }
    }
    if (!missing.empty()) {
        // The slots are kept; the record starts afresh, as in a new file.
        InsertGlobals(missing);
        DebugPrint(u"save: %d missing global records made anew; the slots are kept\n",
                   int(missing.size()));
    }
}

void SaveDatabase::CreateTables() {
    for (const char16_t* sql : {u"CREATE TABLE global (id INTEGER PRIMARY KEY, name TEXT, "
                                u"value_text TEXT, value_bin BLOB);",
                                u"CREATE TABLE entry (id INTEGER PRIMARY KEY, number INTEGER, "
                                u"header BLOB, backlog BLOB, value_data BLOB);"}) {
        Query query(*this, sql, kLineCreate);
        query.Step();
    }
    InsertGlobals({std::begin(kGlobalNames), std::end(kGlobalNames)});
}

void SaveDatabase::InsertGlobals(const std::vector<const char16_t*>& names) {
    Query insert(*this, u"INSERT INTO global(name) VALUES(?);", kLineCreate);
    for (const char16_t* name : names) {
        // One prepared statement is reused: Reset clears the previous binding and step before each
        // name.
        insert.Reset();
        insert.Text(1, name);
        insert.Step();
    }
}

void SaveDatabase::MoveAside() {
    SYSTEMTIME now = m_clock();
    std::string stamp = Format8("%04d%02d%02d-%02d%02d%02d", now.wYear, now.wMonth, now.wDay,
                                now.wHour, now.wMinute, now.wSecond);
    std::string target = m_path + ".broken-" + stamp;
    // The first clash adds "-2", then "-3" and so on, and a leftover journal with that name counts
    // as a clash too.
    for (int i = 2; FileExists(target) || FileExists(target + "-journal"); ++i) {
        target = m_path + ".broken-" + stamp + "-" + std::to_string(i);
    }
    if (std::rename(m_path.c_str(), target.c_str()) != 0) {
        RaiseError(kSource, kLineMoveAside, ExceptionHandleT::kError, nullptr,
                   u"セーブファイルを開けません\n");
    }
    // A journal left beside the file belongs to it: SQLite would play it into the new file.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (FileExists(m_path + suffix)) {
            // These renames are not checked; only the main file's rename must succeed.
            std::rename((m_path + suffix).c_str(), (target + suffix).c_str());
        }
    }
    // m_path always contains a slash because of the constructor, so this gives just the file name.
    std::string name = target.substr(target.rfind('/') + 1);
    DebugPrint(u"save: %hs was damaged and is kept as %hs\n", m_path, name);
    ShowMessage(
        u"セーブ",
        u"セーブファイルが壊れていたため、%hs という名前で残し、新しいセーブファイルを作りました。",
        name);
}

void SaveDatabase::LoadGlobals(GlobalSaveData& data) {
    {
        Scope scope(*this);
        FileState state = CheckFile();
        if (state == FileState::Ready) {
            // The records are read into locals, and data is changed only after the commit, so a
            // raise part-way leaves data untouched.
            CommonRecord common = data.common;
            std::vector<uint8_t> bytes = ReadGlobal(Global::Common);
            ReadCommon(bytes.data(), bytes.size(), common);
            bytes = ReadGlobal(Global::Scene);
            std::vector<std::u16string> scenes = ReadNameList(bytes.data(), bytes.size());
            bytes = ReadGlobal(Global::Album);
            std::vector<std::u16string> album = ReadNameList(bytes.data(), bytes.size());
            scope.Leave();
            data.common = std::move(common);
            data.scenes = std::move(scenes);
            data.album = std::move(album);
            Trace("globals read");
            return;
        }
        if (state == FileState::Empty) {
            // The tables, the rows and their first values in one transaction: a start that
            // is cut short leaves an empty file, which the next start fills the same way.
            CreateTables();
            SaveGlobals(data);
            scope.Leave();
            return;
        }
        // The scope is abandoned here, closing the damaged file without writing to it.
    }
    // This runs after the inner scope is gone, so the file is closed before it is renamed.
    MoveAside();
    Scope scope(*this);
    CreateTables();
    // The new file takes the caller's current values, just as an empty file does.
    SaveGlobals(data);
    scope.Leave();
}

void SaveDatabase::SaveGlobals(const GlobalSaveData& data) {
    // The bytes are built before the transaction opens, so building them never holds the file
    // open.
    std::vector<uint8_t> common = BuildCommon(data.common);
    std::vector<uint8_t> scenes = BuildNameList(data.scenes);
    std::vector<uint8_t> album = BuildNameList(data.album);
    Scope scope(*this);
    WriteGlobal(Global::Common, common);
    WriteGlobal(Global::Scene, scenes);
    WriteGlobal(Global::Album, album);
    scope.Leave();
    Trace("globals written");
}

// --- slots ---

bool SaveDatabase::WriteSlot(int n, std::u16string_view title, const SlotSource& source) {
    // Everything is made before the file is opened, and the variables first: a save that
    // cannot hold them writes nothing.
    std::vector<uint8_t> values;
    size_t needed = 0;
    bool fits = source.variables ? BuildValueData(*source.variables, values, needed)
                                 : BuildValueData(std::vector<SavedVariable>{}, values, needed);
    if (!fits) {
        DebugPrint(u"save: the variables need %d bytes, more than a slot's %d\n", int(needed),
                   int(kValueDataBytes));
        ShowMessage(u"セーブ",
                    u"変数が多すぎるため、セーブできませんでした。\n(%d バイト、上限 %d バイト)",
                    int(needed), int(kValueDataBytes));
        return false;
    }
    ComPtr<DxDraw::DxSurface32> thumbnail =
        MakeThumbnail(source.pictures, source.scene, source.frame);
    // Without a thumbnail, the header is built with null picture data and zero bytes.
    const uint8_t* info = thumbnail ? thumbnail->GetHeader() : nullptr;
    const uint8_t* pixels = thumbnail ? thumbnail->GetBits() : nullptr;
    size_t pixelBytes =
        thumbnail ? size_t(thumbnail->GetRowLength()) * size_t(kThumbnailHeight) : 0;
    std::vector<uint8_t> header = BuildSaveHeader(SaveTitleBytes(title), m_clock(), source.page,
                                                  info, pixels, pixelBytes, source.scene);
    // The surface is released before the file is opened; its bytes are already copied into the
    // header.
    thumbnail.Reset();

    Scope scope(*this);
    WriteHeader(n, header);
    // A new save drops the slot's previous backlog, so no old backlog stays with the new header.
    ClearBacklog(n);
    WriteValues(n, values);
    scope.Leave();
    return true;
}

bool SaveDatabase::SaveSlot(int n, std::u16string_view title, const SlotSource& source) {
    if (!WriteSlot(n, title, source)) {
        return false;
    }
    Trace("save", std::to_string(n));
    return true;
}

LoadedSlot SaveDatabase::LoadSlot(int n) {
    Scope scope(*this);
    // The header is read first to check its size, so a damaged slot raises before its values are
    // parsed.
    std::vector<uint8_t> header = ReadHeaderRow(n, kLineReadHeader);
    std::vector<SavedVariable> variables = ReadValues(n);
    scope.Leave();
    LoadedSlot slot;
    slot.page = ReadResumePage(header.data());
    slot.scene = ReadSceneState(header.data());
    slot.variables = std::move(variables);
    Trace("load", std::to_string(n));
    return slot;
}

bool SaveDatabase::QuickSave(const SlotSource& source) {
    Scope scope(*this);
    // The new save goes to a spare number first, so a failed write leaves the quick slots in
    // order.
    if (!WriteSlot(kQuickTurn, u"", source)) {
        scope.Leave();
        return false;
    }
    // The oldest quick save is dropped, and the others move up one number, starting from the
    // highest so that no two rows share a number. With A, B, C in the quick slots, the result is
    // new, A, B, and C is gone.
    DeleteSlot(kQuickLast);
    for (int m = kQuickLast - 1; m >= kQuickFirst; --m) {
        RenumberSlot(m, m + 1);
    }
    RenumberSlot(kQuickTurn, kQuickFirst);
    // The write, the delete and the renumbering commit as one transaction.
    scope.Leave();
    Trace("quicksave");
    return true;
}

std::optional<SlotSummary> SaveDatabase::ReadSlotSummary(int n) {
    Scope scope(*this);
    std::optional<SlotSummary> summary;
    {
        Query query(*this, kSelectHeader, kLineReadHeader);
        query.Int(1, n);
        if (query.Step()) {
            std::span<const uint8_t> blob = query.Column(0);
            // A slot with no row gives an empty optional.
            summary = velmor::ReadSlotSummary(blob.data(), blob.size());
        }
    }
    scope.Leave();
    return summary;
}

SlotThumbnail SaveDatabase::ReadSlotThumbnail(int n) {
    Scope scope(*this);
    SlotThumbnail thumbnail;
    {
        Query query(*this, kSelectHeader, kLineReadHeader);
        query.Int(1, n);
        if (query.Step()) {
            // A damaged slot's bytes are no picture, whatever they hold where one would lie.
            std::span<const uint8_t> blob = query.Column(0);
            if (blob.size() == SaveHeader::kSize) {
                thumbnail = velmor::ReadSlotThumbnail(blob.data(), blob.size());
            }
        }
    }
    scope.Leave();
    return thumbnail;
}

void TellSaveFailure(SaveAction action, const ExceptionHandleT& error) {
    std::u16string reason(error.Message());
    // Trailing line breaks are dropped first, and any that remain become spaces: "a\nb\n" becomes
    // "a b".
    while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r')) {
        reason.pop_back();
    }
    for (char16_t& c : reason) {
        c = c == u'\n' ? u' ' : c; // one line
    }
    const std::u16string_view what =
        action == SaveAction::Save ? u"セーブできませんでした。" : u"ロードできませんでした。";
    DebugPrint(u"save: %s(%d): %s\n", error.Source(), error.Line(), reason);
    if (HasPlatform()) {
        GetPlatform().MessageBox(Format(u"%s(%s)", what, reason),
                                 action == SaveAction::Save ? u"セーブ" : u"ロード",
                                 mb::kOk | mb::kIconError);
    }
}

void TellDamagedSlot(int index) {
    if (HasPlatform()) {
        GetPlatform().MessageBox(
            Format(u"%d番のデータは壊れているため、ロードできません。", index + 1), u"ロード",
            mb::kOk | mb::kIconWarning);
    }
}

std::vector<std::optional<SlotSummary>> SaveDatabase::ListSlots(int count) {
    Scope scope(*this);
    std::vector<std::optional<SlotSummary>> slots;
    // Slot n lands at index n − 1, and a count of 0 or less gives an empty list.
    for (int n = 1; n <= count; ++n) {
        slots.push_back(ReadSlotSummary(n));
    }
    scope.Leave();
    return slots;
}

} // namespace velmor
