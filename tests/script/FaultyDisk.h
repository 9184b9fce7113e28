// A disk under SQLite that fails as a read-only file, a read-only folder or a full disk
// does, whoever runs the tests (the superuser is not stopped by a file's mode): a file
// system of SQLite's own kind that hands everything to the real one but the failure.
// Installed as the default for its life; one at a time.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

namespace velmor::test {

class FaultyDisk {
public:
    enum class Fault { ReadOnlyFile, ReadOnlyFolder, FullDisk };

    explicit FaultyDisk(Fault fault) {
        s_fault = fault;
        s_real = sqlite3_vfs_find(nullptr);
        s_vfs = *s_real;
        s_vfs.zName = "velmor-faulty";
        s_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
        s_vfs.xOpen = &Open;
        EXPECT_EQ(sqlite3_vfs_register(&s_vfs, 1), SQLITE_OK);
    }
    ~FaultyDisk() {
        sqlite3_vfs_unregister(&s_vfs);
        sqlite3_vfs_register(s_real, 1);
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

private:
    // Our file, with the real file's state right after it.
    struct File {
        sqlite3_file base;
        sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_file* Real(sqlite3_file* f) { return Of(f)->Real(); }

    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        File* ours = Of(file);
        std::memset(ours, 0, sizeof(File));
        if (s_fault == Fault::ReadOnlyFolder && (flags & SQLITE_OPEN_MAIN_JOURNAL)) {
            return SQLITE_CANTOPEN; // the folder takes no new file
        }
        if (s_fault == Fault::ReadOnlyFile && (flags & SQLITE_OPEN_MAIN_DB)) {
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        const int result = s_real->xOpen(s_real, name, ours->Real(), flags, outFlags);
        if (ours->Real()->pMethods) {
            s_methods = *ours->Real()->pMethods;
            s_methods.xClose = &Close;
            s_methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
                return Real(f)->pMethods->xRead(Real(f), b, n, at);
            };
            s_methods.xWrite = &Write;
            s_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return Real(f)->pMethods->xTruncate(Real(f), size);
            };
            s_methods.xSync = [](sqlite3_file* f, int how) {
                return Real(f)->pMethods->xSync(Real(f), how);
            };
            s_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return Real(f)->pMethods->xFileSize(Real(f), size);
            };
            s_methods.xLock = [](sqlite3_file* f, int lock) {
                return Real(f)->pMethods->xLock(Real(f), lock);
            };
            s_methods.xUnlock = [](sqlite3_file* f, int lock) {
                return Real(f)->pMethods->xUnlock(Real(f), lock);
            };
            s_methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
            };
            s_methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return Real(f)->pMethods->xFileControl(Real(f), op, arg);
            };
            s_methods.xSectorSize = [](sqlite3_file* f) {
                return Real(f)->pMethods->xSectorSize(Real(f));
            };
            s_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
                return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
            };
            // The rollback journal needs neither shared memory nor mapped pages.
            s_methods.iVersion = 1;
            ours->base.pMethods = &s_methods;
        }
        return result;
    }
    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Write(sqlite3_file* f, const void* bytes, int n, sqlite3_int64 at) {
        if (s_fault == Fault::FullDisk) {
            return SQLITE_FULL;
        }
        return Real(f)->pMethods->xWrite(Real(f), bytes, n, at);
    }

    static inline Fault s_fault = Fault::FullDisk;
    static inline sqlite3_vfs* s_real = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline sqlite3_io_methods s_methods{};
};

} // namespace velmor::test
