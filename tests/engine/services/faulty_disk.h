#pragma once
// A disk that fails as real ones do, for SQLite in this process: while a FaultyDisk lives, it is
// SQLite's default file system, passing everything to the real one except what it is told to
// fail. `Full()` fails every write and every growth of a file or of the shared memory of a
// write-ahead log (as a full disk does); `ReadOnly()` opens databases read-only (as for a file
// without write permission, which a test run as root cannot otherwise have).

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace services_test {

class FaultyDisk {
public:
    FaultyDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "faulty-disk";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    void Full(bool full) { full_ = full; }
    void ReadOnly(bool readOnly) { readOnly_ = readOnly; }

private:
    // The file as the faulty disk gives it: its own methods, then the real file.
    struct File {
        sqlite3_file base;
        FaultyDisk* disk;
        sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static File& Of(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }
    static sqlite3_file* Real(sqlite3_file* f) { return Of(f).Real(); }
    static bool IsFull(sqlite3_file* f) { return Of(f).disk->full_; }

    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* disk = static_cast<FaultyDisk*>(vfs->pAppData);
        File& f = Of(file);
        std::memset(&f.base, 0, sizeof f.base);
        f.disk = disk;
        bool database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        if (database && disk->readOnly_ && (flags & SQLITE_OPEN_READWRITE)) {
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        int rc = disk->real_->xOpen(disk->real_, name, f.Real(), flags, outFlags);
        if (rc != SQLITE_OK) return rc;
        static const sqlite3_io_methods methods = Methods(f.Real()->pMethods->iVersion);
        f.base.pMethods = &methods;
        return SQLITE_OK;
    }

    static sqlite3_io_methods Methods(int version) {
        sqlite3_io_methods m{};
        m.iVersion = version < 3 ? version : 3;
        m.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
        m.xRead = [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
            return Real(f)->pMethods->xRead(Real(f), buf, n, at);
        };
        m.xWrite = [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
            if (IsFull(f)) return SQLITE_FULL;
            return Real(f)->pMethods->xWrite(Real(f), buf, n, at);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); };
        m.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); };
        m.xLock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); };
        m.xUnlock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        };
        m.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
        };
        if (version >= 2) {
            m.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                if (extend && IsFull(f)) return SQLITE_IOERR_SHMSIZE;  // what growing it on a full disk gives
                return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
            };
            m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
            };
            m.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
            m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
                return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
            };
        }
        if (version >= 3) {
            // No memory-mapped reads: every read goes through xRead.
            m.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** out) {
                *out = nullptr;
                return SQLITE_OK;
            };
            m.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
        }
        return m;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    std::atomic<bool> full_{false}, readOnly_{false};
};

}  // namespace services_test
