#pragma once
// SQLite's own file layer with one fault put in on request: while armed, writes to files whose
// path contains a given text fail with a given result code (a full disk, an I/O error), as the
// real layer reports them. Installed once as the process's default, so every connection opened
// afterwards goes through it; it is never removed, since the services keep connections open.
#include <sqlite3.h>

#include <cstring>
#include <string>

namespace dbtest {

class FaultyVfs {
public:
    // The one instance, made the default on first use.
    static FaultyVfs& install() {
        static FaultyVfs vfs;
        return vfs;
    }

    // From now on writes to files whose path holds `pathPart` fail with `code`.
    void arm(int code, const std::string& pathPart) {
        code_ = code;
        pathPart_ = pathPart;
        failures_ = 0;
    }
    void disarm() { code_ = SQLITE_OK; }
    // Writes refused since the last arm.
    int failures() const { return failures_; }

private:
    struct File {
        sqlite3_file base;
        std::string* path;  // owned
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    FaultyVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "faulty";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &FaultyVfs::open;
        sqlite3_vfs_register(&vfs_, 1);
    }

    static FaultyVfs& self() { return install(); }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        File* wrapper = reinterpret_cast<File*>(file);
        wrapper->base.pMethods = nullptr;
        const int result = self().real_->xOpen(self().real_, name, wrapper->real(), flags, outFlags);
        if (result != SQLITE_OK) return result;
        wrapper->path = new std::string(name != nullptr ? name : "");
        self().methods_ = *wrapper->real()->pMethods;
        self().methods_.xClose = &FaultyVfs::close;
        self().methods_.xWrite = &FaultyVfs::write;
        setForwarders(self().methods_);
        wrapper->base.pMethods = &self().methods_;
        return SQLITE_OK;
    }

    static sqlite3_file* inner(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real(); }

    // Every method but open, close and write goes straight to the real file.
    static void setForwarders(sqlite3_io_methods& m) {
        m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return inner(f)->pMethods->xRead(inner(f), b, n, o);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return inner(f)->pMethods->xTruncate(inner(f), s); };
        m.xSync = [](sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return inner(f)->pMethods->xFileSize(inner(f), s); };
        m.xLock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); };
        m.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return inner(f)->pMethods->xCheckReservedLock(inner(f), r);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return inner(f)->pMethods->xFileControl(inner(f), op, a);
        };
        m.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); };
        if (m.iVersion >= 2) {
            m.xShmMap = [](sqlite3_file* f, int i, int s, int e, void volatile** p) {
                return inner(f)->pMethods->xShmMap(inner(f), i, s, e, p);
            };
            m.xShmLock = [](sqlite3_file* f, int o, int n, int flags) {
                return inner(f)->pMethods->xShmLock(inner(f), o, n, flags);
            };
            m.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
            m.xShmUnmap = [](sqlite3_file* f, int d) { return inner(f)->pMethods->xShmUnmap(inner(f), d); };
        }
        if (m.iVersion >= 3) {
            // No memory-mapped reads: every page comes through xRead.
            m.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** p) {
                *p = nullptr;
                return SQLITE_OK;
            };
            m.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
        }
    }

    static int close(sqlite3_file* file) {
        File* wrapper = reinterpret_cast<File*>(file);
        const int result = wrapper->real()->pMethods->xClose(wrapper->real());
        delete wrapper->path;
        wrapper->path = nullptr;
        return result;
    }

    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        File* wrapper = reinterpret_cast<File*>(file);
        FaultyVfs& vfs = self();
        if (vfs.code_ != SQLITE_OK && wrapper->path->find(vfs.pathPart_) != std::string::npos) {
            ++vfs.failures_;
            return vfs.code_;
        }
        return wrapper->real()->pMethods->xWrite(wrapper->real(), data, amount, offset);
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    int code_ = SQLITE_OK;
    std::string pathPart_;
    int failures_ = 0;
};

}  // namespace dbtest
