// One prepared statement of an SQLite3 connection. The statement keeps its connection
// alive through a reference of its own; releasing the last reference to the statement
// clears its bindings and finalizes it.
//
// The cycle of a query: SQLite3::Prepare, sqlite3_reset, bind (1-based), Step, read the
// columns of a row, sqlite3_clear_bindings, release.
#pragma once

#include "lib/ComPtr.h"
#include "lib/SQLite3.h"

#include <cstdint>

struct sqlite3_stmt;

namespace velmor {

class SQLite3Statement final : public CComImpl<IUnknownLike> {
public:
    // Results of Step besides the error codes.
    static constexpr int kRow = 100;  // SQLITE_ROW
    static constexpr int kDone = 101; // SQLITE_DONE

    // A statement not yet prepared, on `owner`'s connection.
    static ComPtr<SQLite3Statement> Create(const ComPtr<SQLite3>& owner);
    ~SQLite3Statement() override;

    int32_t QueryInterface(uint32_t iid, void** out) override;

    // Prepares UTF-16 `sql` on the owner's connection into this statement; a statement
    // prepared already is a programming error (assertion, SQLITE_MISUSE).
    int Prepare(const char16_t* sql, int bytes = -1, const void** tail = nullptr);
    // Steps once. While another connection holds a lock (SQLITE_BUSY) it yields the
    // processor and steps again, up to the owner's busy limit; then SQLITE_BUSY is
    // returned. Otherwise kRow, kDone or the library's error code.
    int Step();
    void Finalize();

    sqlite3_stmt* Handle() const { return m_pStmt; }
    SQLite3* Owner() const { return m_pOwner.Get(); }

private:
    explicit SQLite3Statement(const ComPtr<SQLite3>& owner) : m_pOwner(owner) {}

    sqlite3_stmt* m_pStmt = nullptr;
    ComPtr<SQLite3> m_pOwner;
};

} // namespace velmor
