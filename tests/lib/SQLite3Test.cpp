/*
 * Tests the SQLite3 connection and SQLite3Statement wrappers on a real database file in a scratch
 * folder: UTF-16 prepare and binding, failed prepares and opens, a statement keeping its
 * connection alive, waiting on a lock, misuse and QueryInterface. The fixture routes the wrappers'
 * assertions to RecordAssert, so misuse is collected in s_asserts rather than stopping the test.
 * Binding and column reads go straight to the sqlite3 API through Handle(). CountRows uses a
 * connection of its own, so it sees only committed rows.
 */
#include "lib/SQLite3.h"
#include "lib/SQLite3Statement.h"
#include "lib/Text.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace velmor {
namespace {

// A database file in a scratch folder, removed after the test.
class SQLite3Test : public testing::Test {
protected:
    // s_asserts is static, so it is cleared here or one test's assertions would show in the next.
    void SetUp() override {
        m_path = (m_folder / "test.db").string();
        s_asserts.clear();
        SetSQLiteAssertHandler(&RecordAssert);
    }
    // The handler is removed so an assertion outside this fixture no longer writes into s_asserts.
    void TearDown() override { SetSQLiteAssertHandler(nullptr); }

    ComPtr<SQLite3> OpenDb() {
        ComPtr<SQLite3> db = SQLite3::Create();
        EXPECT_EQ(db->OpenPath(m_path), SQLITE_OK);
        return db;
    }
    // Runs SQL on the raw handle, bypassing the wrapper, and returns SQLite's result code.
    static int Exec(SQLite3& db, const char* sql) {
        return sqlite3_exec(db.Handle(), sql, nullptr, nullptr, nullptr);
    }
    // The number of rows of table t, read through a connection of its own.
    int CountRows() {
        sqlite3* db = nullptr;
        sqlite3_open(m_path.c_str(), &db);
        sqlite3_stmt* st = nullptr;
        // Stays -1 when the prepare or the step fails, for example when table t does not exist;
        // finalizing and closing null handles are no-ops in SQLite.
        int count = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM t;", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            count = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return count;
    }

    // Keeps only the failed expression's text, which the misuse test compares in order; the file,
    // line and function are ignored.
    static int RecordAssert(const char* expression, const char*, int, const char*) {
        s_asserts.push_back(expression);
        return 1;
    }
    static inline std::vector<std::string> s_asserts;

    test::ScratchFolder m_folder{"velmor-sqlite"};
    std::string m_path;
};

TEST_F(SQLite3Test, StatementCycleWithUtf16TextAndBlobs) {
    ComPtr<SQLite3> db = OpenDb();
    ASSERT_EQ(Exec(*db, "CREATE TABLE t (name TEXT, data BLOB);"), SQLITE_OK);
    ASSERT_EQ(db->Begin(), SQLITE_OK);

    ComPtr<SQLite3Statement> insert;
    ASSERT_EQ(db->Prepare(insert, u"INSERT INTO t(name, data) VALUES(?, ?);"), SQLITE_OK);
    const uint8_t blob[] = {0, 1, 2, 0xFF};
    for (const char16_t* name : {u"セーブ", u"second"}) {
        // The reset lets the same statement run again; SQLITE_STATIC is fine here since name and
        // blob outlive each step.
        sqlite3_reset(insert->Handle());
        sqlite3_bind_text16(insert->Handle(), 1, name, -1, SQLITE_STATIC);
        sqlite3_bind_blob(insert->Handle(), 2, blob, sizeof blob, SQLITE_STATIC);
        EXPECT_EQ(insert->Step(), SQLite3Statement::kDone);
        sqlite3_clear_bindings(insert->Handle());
    }
    insert.Reset();
    ASSERT_EQ(db->Commit(), SQLITE_OK);

    ComPtr<SQLite3Statement> select;
    ASSERT_EQ(db->Prepare(select, u"SELECT name, data FROM t WHERE name=?;"), SQLITE_OK);
    sqlite3_bind_text16(select->Handle(), 1, u"セーブ", -1, SQLITE_STATIC);
    ASSERT_EQ(select->Step(), SQLite3Statement::kRow);
    EXPECT_EQ(
        std::u16string(static_cast<const char16_t*>(sqlite3_column_text16(select->Handle(), 0))),
        u"セーブ");
    // The blob holds a zero byte and 0xFF, so comparing all 4 bytes shows it was neither cut at
    // the zero nor converted.
    ASSERT_EQ(sqlite3_column_bytes(select->Handle(), 1), 4);
    EXPECT_EQ(std::memcmp(sqlite3_column_blob(select->Handle(), 1), blob, 4), 0);
    // Only one row is named セーブ, so the second step ends the query.
    EXPECT_EQ(select->Step(), SQLite3Statement::kDone);
}

TEST_F(SQLite3Test, FailedPrepareLeavesTheOutputAndReportsTheMessage) {
    ComPtr<SQLite3> db = OpenDb();
    ComPtr<SQLite3Statement> kept;
    ASSERT_EQ(db->Prepare(kept, u"SELECT 1;"), SQLITE_OK);
    SQLite3Statement* before = kept.Get();

    // The failed prepare leaves kept pointing at the statement it held before.
    EXPECT_EQ(db->Prepare(kept, u"SELEC nothing;"), SQLITE_ERROR);
    EXPECT_EQ(kept.Get(), before);
    EXPECT_NE(std::u16string(db->GetErrorMessage()).find(u"syntax error"), std::u16string::npos);
    // The half-made statement is gone: the only statement left on the connection is ours.
    EXPECT_EQ(sqlite3_next_stmt(db->Handle(), nullptr), kept->Handle());
    // Walking the connection's statements finds kept alone.
    EXPECT_EQ(sqlite3_next_stmt(db->Handle(), kept->Handle()), nullptr);
}

TEST_F(SQLite3Test, StatementKeepsItsConnectionAndTheLastReleaseClosesIt) {
    {
        ComPtr<SQLite3> db = OpenDb();
        ASSERT_EQ(Exec(*db, "CREATE TABLE t (x);"), SQLITE_OK);
        ASSERT_EQ(db->Begin(), SQLITE_OK);
        ComPtr<SQLite3Statement> insert;
        ASSERT_EQ(db->Prepare(insert, u"INSERT INTO t VALUES(1);"), SQLITE_OK);
        // Only the test's reference to the connection goes; the statement's reference keeps it
        // open, so Step still runs.
        db.Reset(); // the statement still holds the connection
        EXPECT_EQ(insert->Step(), SQLite3Statement::kDone);
    }
    // Both released: the connection was closed, which rolled its open transaction back and
    // let go of the file's lock.
    ComPtr<SQLite3> other = OpenDb();
    // An exclusive lock can be taken only if the first connection's transaction has ended;
    // CountRows of 0 shows it ended by rollback, not commit.
    EXPECT_EQ(Exec(*other, "BEGIN EXCLUSIVE; COMMIT;"), SQLITE_OK);
    EXPECT_EQ(CountRows(), 0);
}

TEST_F(SQLite3Test, StepWaitsForALockUntilItIsReleased) {
    ComPtr<SQLite3> holder = OpenDb();
    ASSERT_EQ(Exec(*holder, "CREATE TABLE t (x);"), SQLITE_OK);
    ComPtr<SQLite3> db = OpenDb();
    ComPtr<SQLite3Statement> insert;
    ASSERT_EQ(db->Prepare(insert, u"INSERT INTO t VALUES(1);"), SQLITE_OK);
    ASSERT_EQ(Exec(*holder, "BEGIN EXCLUSIVE;"), SQLITE_OK);
    // Timed from before the releasing thread starts, so a slow start of the step cannot
    // shorten the wait it sees.
    auto start = std::chrono::steady_clock::now();
    // The holder commits after 100 ms, ending its lock while Step is still waiting for it.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Exec(*holder, "COMMIT;");
    });
    EXPECT_EQ(insert->Step(), SQLite3Statement::kDone);
    release.join();
    // At least 90 of the 100 ms must have passed, showing Step waited instead of failing at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
    EXPECT_EQ(CountRows(), 1);
}

TEST_F(SQLite3Test, StepGivesUpOnALockHeldPastTheLimit) {
    ComPtr<SQLite3> holder = OpenDb();
    ASSERT_EQ(Exec(*holder, "CREATE TABLE t (x);"), SQLITE_OK);
    ComPtr<SQLite3> db = OpenDb();
    // With a limit of 50 ms, Step gives up after waiting at least that long and well before the 5
    // s bound.
    db->SetBusyLimitMs(50);
    ComPtr<SQLite3Statement> insert;
    ASSERT_EQ(db->Prepare(insert, u"INSERT INTO t VALUES(1);"), SQLITE_OK);
    ASSERT_EQ(Exec(*holder, "BEGIN EXCLUSIVE;"), SQLITE_OK);
    auto start = std::chrono::steady_clock::now();
    // Step passes SQLITE_BUSY through as its result when it gives up.
    EXPECT_EQ(insert->Step(), SQLITE_BUSY);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(50));
    EXPECT_LT(waited, std::chrono::seconds(5));
    // The connection's message carries SQLite's "database is locked" text.
    EXPECT_NE(std::u16string(db->GetErrorMessage()).find(u"locked"), std::u16string::npos);
}

TEST_F(SQLite3Test, MisuseIsAssertedAndChangesNothing) {
    // Never opened, so each call below is misuse and returns SQLITE_MISUSE.
    ComPtr<SQLite3> closed = SQLite3::Create();
    EXPECT_EQ(closed->Begin(), SQLITE_MISUSE);
    EXPECT_EQ(closed->Commit(), SQLITE_MISUSE);
    ComPtr<SQLite3Statement> none;
    EXPECT_EQ(closed->Prepare(none, u"SELECT 1;"), SQLITE_MISUSE);
    EXPECT_FALSE(none);

    ComPtr<SQLite3> db = OpenDb();
    sqlite3* handle = db->Handle();
    // A second open of an open connection is refused, with either path form, and the handle stays
    // the same.
    EXPECT_EQ(db->OpenPath(m_path), SQLITE_MISUSE);
    EXPECT_EQ(db->Open(u"/elsewhere.db"), SQLITE_MISUSE);
    EXPECT_EQ(db->Handle(), handle);

    ComPtr<SQLite3Statement> statement;
    ASSERT_EQ(db->Prepare(statement, u"SELECT 1;"), SQLITE_OK);
    sqlite3_stmt* prepared = statement->Handle();
    // A statement that is already prepared refuses another prepare and keeps its handle.
    EXPECT_EQ(statement->Prepare(u"SELECT 2;"), SQLITE_MISUSE);
    EXPECT_EQ(statement->Handle(), prepared);

    // One entry per misuse above, in call order: Begin, Commit and Prepare on the closed
    // connection, the two opens, then the statement's second prepare.
    EXPECT_EQ(s_asserts, (std::vector<std::string>{"m_pDB", "m_pDB", "m_pDB", "m_pDB == NULL",
                                                   "m_pDB == NULL", "m_pStmt==NULL"}));
}

TEST_F(SQLite3Test, OpenFailureKeepsNoConnection) {
    ComPtr<SQLite3> db = SQLite3::Create();
    // The folder "missing" does not exist, so the open fails and no handle is kept.
    EXPECT_EQ(db->OpenPath((m_folder / "missing" / "x.db").string()), SQLITE_CANTOPEN);
    EXPECT_EQ(db->Handle(), nullptr);
    // The connection may be opened after all once the path is right.
    EXPECT_EQ(db->Open(Utf8ToUtf16(m_path).c_str()), SQLITE_OK);
}

TEST_F(SQLite3Test, QueryInterfaceAnswersItsOwnInterfaceAndIUnknown) {
    ComPtr<SQLite3> db = OpenDb();
    ComPtr<SQLite3Statement> statement;
    ASSERT_EQ(db->Prepare(statement, u"SELECT 1;"), SQLITE_OK);
    struct Case {
        IUnknownLike* object;
        uint32_t iid;
        bool answered;
    } cases[] = {{db.Get(), 0, true},
                 {db.Get(), kIidSQLite3, true},
                 {db.Get(), kIidSQLite3Statement, false},
                 {statement.Get(), kIidSQLite3Statement, true},
                 {statement.Get(), kIidSQLite3, false}};
    for (const Case& c : cases) {
        // out starts pointing at itself, a non-null value, so a refused query is seen to write
        // nullptr.
        void* out = &out;
        // Id 0 answers for any object; an answered query adds a reference, released below so the
        // count balances.
        EXPECT_EQ(c.object->QueryInterface(c.iid, &out), c.answered ? 0 : -1) << c.iid;
        EXPECT_EQ(out, c.answered ? static_cast<void*>(c.object) : nullptr);
        if (c.answered) {
            c.object->Release();
        }
    }
}

} // namespace
} // namespace velmor
