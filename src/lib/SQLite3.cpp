#include "lib/SQLite3.h"

#include "lib/SQLite3Statement.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace velmor {

namespace {

std::atomic<SQLiteAssertHandler> g_assertHandler{nullptr};

// Tries made with a bare yield before the wait starts sleeping between tries.
constexpr int kYieldingTries = 1000;

} // namespace

void SetSQLiteAssertHandler(SQLiteAssertHandler handler) {
    g_assertHandler.store(handler);
}

void SQLiteAssertFailed(const char* expression, const char* file, int line) {
    if (SQLiteAssertHandler handler = g_assertHandler.load()) {
        handler(expression, file, line, nullptr);
        return;
    }
    std::fprintf(stderr, "Assert(%s);\nFile %s, line %d.\n", expression, file, line);
}

int RetryWhileBusy(int limitMs, const std::function<int()>& attempt) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    int result = attempt();
    for (int tries = 1; result == SQLITE_BUSY && Clock::now() < deadline; ++tries) {
        if (tries < kYieldingTries) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        result = attempt();
    }
    return result;
}

ComPtr<SQLite3> SQLite3::Create() {
    return ComPtr<SQLite3>::Adopt(new SQLite3);
}

SQLite3::~SQLite3() {
    Close();
}

int32_t SQLite3::QueryInterface(uint32_t iid, void** out) {
    if (!out) {
        return -1;
    }
    if (iid != 0 && iid != kIidSQLite3) {
        *out = nullptr;
        return -1;
    }
    AddRef();
    *out = static_cast<IUnknownLike*>(this);
    return 0;
}

int SQLite3::Open(const char16_t* path) {
    if (m_pDB) {
        SQLiteAssertFailed("m_pDB == NULL", __FILE__, __LINE__);
        return SQLITE_MISUSE;
    }
    int result = sqlite3_open16(path, &m_pDB);
    if (result != SQLITE_OK) {
        // The library hands out a handle even when the open fails, to carry the message;
        // a failed open keeps nothing.
        sqlite3_close_v2(m_pDB);
        m_pDB = nullptr;
    }
    return result;
}

int SQLite3::OpenPath(const std::string& path) {
    if (m_pDB) {
        SQLiteAssertFailed("m_pDB == NULL", __FILE__, __LINE__);
        return SQLITE_MISUSE;
    }
    int result =
        sqlite3_open_v2(path.c_str(), &m_pDB, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        sqlite3_close_v2(m_pDB);
        m_pDB = nullptr;
    }
    return result;
}

int SQLite3::Begin() {
    if (!m_pDB) {
        SQLiteAssertFailed("m_pDB", __FILE__, __LINE__);
        return SQLITE_MISUSE;
    }
    return sqlite3_exec(m_pDB, "BEGIN;", nullptr, nullptr, nullptr);
}

int SQLite3::Commit() {
    if (!m_pDB) {
        SQLiteAssertFailed("m_pDB", __FILE__, __LINE__);
        return SQLITE_MISUSE;
    }
    // A commit meets readers of other connections when it writes the file; like a step,
    // it waits for them (a busy commit may be tried again and keeps the transaction).
    return RetryWhileBusy(m_nBusyLimitMs, [this] {
        return sqlite3_exec(m_pDB, "COMMIT;", nullptr, nullptr, nullptr);
    });
}

int SQLite3::Rollback() {
    if (!m_pDB) {
        SQLiteAssertFailed("m_pDB", __FILE__, __LINE__);
        return SQLITE_MISUSE;
    }
    if (sqlite3_get_autocommit(m_pDB)) {
        return SQLITE_OK; // no transaction is open (the library may have ended it already)
    }
    return sqlite3_exec(m_pDB, "ROLLBACK;", nullptr, nullptr, nullptr);
}

void SQLite3::Close() {
    if (m_pDB) {
        // The _v2 form lets a statement that is still alive finish the close when it is
        // finalized, instead of leaving the connection open for good.
        sqlite3_close_v2(m_pDB);
        m_pDB = nullptr;
    }
}

int SQLite3::Prepare(ComPtr<SQLite3Statement>& out, const char16_t* sql, int bytes,
                     const void** tail) {
    ComPtr<SQLite3Statement> statement = SQLite3Statement::Create(ComPtr<SQLite3>::Share(this));
    int result = statement->Prepare(sql, bytes, tail);
    if (result == SQLITE_OK) {
        out = std::move(statement);
    }
    return result;
}

const char16_t* SQLite3::GetErrorMessage() const {
    if (!m_pDB) {
        return u"no database is open";
    }
    return static_cast<const char16_t*>(sqlite3_errmsg16(m_pDB));
}

int SQLite3::GetErrorCode() const {
    return m_pDB ? sqlite3_extended_errcode(m_pDB) : 0;
}

} // namespace velmor
