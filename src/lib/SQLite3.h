// One open SQLite connection, reference counted like the engine's other shared objects.
// The connection and its statements (SQLite3Statement) own the library's handles and
// check their own use with assertions; everything else (binding, reading columns,
// resetting) is done by calling the library directly on a statement's handle.
//
// The wrapper never raises: library failures come back as result codes (0 = SQLITE_OK),
// and the caller reads GetErrorMessage for its report.
#pragma once

#include "lib/ComPtr.h"

#include <cstdint>
#include <functional>
#include <string>

struct sqlite3;

namespace velmor {

class SQLite3Statement;

// Interface identifiers answered by QueryInterface (fixed for the build).
enum SQLiteIid : uint32_t {
    kIidSQLite3 = 0x5D1B0001,
    kIidSQLite3Statement = 0x5D1B0002,
};

// How the wrapper reports a programming error (opening twice, using an unopened connection,
// preparing twice): the engine installs its assertion box here. The handler returns like
// the box does (0 retry, 1 ignore) or raises; either way the operation then fails with
// SQLITE_MISUSE and changes nothing. Without a handler the assertion is written to
// standard error.
using SQLiteAssertHandler = int (*)(const char* expression, const char* file, int line,
                                    const char* extra);
void SetSQLiteAssertHandler(SQLiteAssertHandler handler);
// Reports a failed assertion through the handler; used by the two classes.
void SQLiteAssertFailed(const char* expression, const char* file, int line);

// Runs `attempt` until it returns something other than SQLITE_BUSY or `limitMs` has passed,
// and returns its last result: at first it only yields the processor between tries, later
// it sleeps a millisecond so that a long wait does not hold a core.
int RetryWhileBusy(int limitMs, const std::function<int()>& attempt);

class SQLite3 final : public CComImpl<IUnknownLike> {
public:
    // How long a step (or a commit) waits for a lock that another connection holds before
    // it gives up with SQLITE_BUSY. A save is a few milliseconds of work, so a lock held
    // this long belongs to something that is not going to let go.
    static constexpr int kDefaultBusyLimitMs = 5000;

    // A new connection with no database open; the caller owns the one reference.
    static ComPtr<SQLite3> Create();
    ~SQLite3() override;

    int32_t QueryInterface(uint32_t iid, void** out) override;

    // Opens (creating when missing) the database at a UTF-16 path. Returns the library's
    // result code; on failure no connection is kept.
    int Open(const char16_t* path);
    // The same for a path in the file system's own bytes (UTF-8 here), which reach the
    // system unchanged.
    int OpenPath(const std::string& path);
    int Begin();
    // Commits, waiting like Step while another connection holds a lock.
    int Commit();
    // Undoes the open transaction; used when an operation fails halfway.
    int Rollback();
    // Closes the connection. Statements still alive keep the library's connection until
    // they are finalized; this object no longer has one.
    void Close();
    // Prepares UTF-16 `sql` (`bytes` = -1: up to the terminating zero) into a new statement
    // on this connection. On success `out` holds it and 0 is returned; on failure `out` is
    // left untouched and the library's code is returned.
    int Prepare(ComPtr<SQLite3Statement>& out, const char16_t* sql, int bytes = -1,
                const void** tail = nullptr);
    // The library's message for the last failure (UTF-16, owned by the library); a fixed
    // text when no connection is open.
    const char16_t* GetErrorMessage() const;
    // The library's extended result code of the last failure; 0 without a connection.
    int GetErrorCode() const;

    sqlite3* Handle() const { return m_pDB; }
    int BusyLimitMs() const { return m_nBusyLimitMs; }
    void SetBusyLimitMs(int ms) { m_nBusyLimitMs = ms; }

private:
    SQLite3() = default;

    sqlite3* m_pDB = nullptr;
    int m_nBusyLimitMs = kDefaultBusyLimitMs;
};

} // namespace velmor
