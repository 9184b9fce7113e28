/*
 * Holds one prepared statement's library handle. Prepare fills the handle from the owning
 * connection, Step runs it with the owner's busy wait, and Finalize or the destructor releases it.
 * Misuse is reported through SQLiteAssertFailed and returns SQLITE_MISUSE.
 */
#include "lib/SQLite3Statement.h"

#include <sqlite3.h>

namespace velmor {

ComPtr<SQLite3Statement> SQLite3Statement::Create(const ComPtr<SQLite3>& owner) {
    return ComPtr<SQLite3Statement>::Adopt(new SQLite3Statement(owner));
}

SQLite3Statement::~SQLite3Statement() {
    if (m_pStmt) {
        sqlite3_clear_bindings(m_pStmt);
    }
    Finalize();
}

int32_t SQLite3Statement::QueryInterface(uint32_t iid, void** out) {
    if (!out) {
        return -1;
    }
    if (iid != 0 && iid != kIidSQLite3Statement) {
        *out = nullptr;
        return -1;
    }
    AddRef();
    *out = static_cast<IUnknownLike*>(this);
    return 0;
}

int SQLite3Statement::Prepare(const char16_t* sql, int bytes, const void** tail) {
    if (m_pStmt) {
        SQLiteAssertFailed("m_pStmt==NULL", __FILE__, __LINE__);
        return SQLITE_MISUSE;
    }
    // The owner may have been closed after this statement was created, so a null connection handle
    // is refused just like preparing twice.
    if (!m_pOwner || !m_pOwner->Handle()) {
        SQLiteAssertFailed("m_pDB", __FILE__, __LINE__);
        return SQLITE_MISUSE;
    }
    return sqlite3_prepare16(m_pOwner->Handle(), sql, bytes, &m_pStmt, tail);
}

int SQLite3Statement::Step() {
    if (!m_pStmt) {
        SQLiteAssertFailed("m_pStmt", __FILE__, __LINE__);
        return SQLITE_MISUSE;
    }
    // The busy limit is read from the owner on every step, so a later SetBusyLimitMs on the
    // connection also affects statements made earlier.
    return RetryWhileBusy(m_pOwner->BusyLimitMs(), [this] { return sqlite3_step(m_pStmt); });
}

void SQLite3Statement::Finalize() {
    if (m_pStmt) {
        sqlite3_finalize(m_pStmt);
        m_pStmt = nullptr;
    }
}

} // namespace velmor
