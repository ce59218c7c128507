/*
 * Puts a thin layer between SQLite and its real VFS that can turn chosen file calls into errors.
 * vOpen gives SQLite a wrapper file whose method table leads back here; reads, writes, truncates
 * and syncs first ask FaultVfs::fault, which counts the call and either returns an error code or
 * lets it through. Everything else is forwarded uncounted. File callbacks find the living FaultVfs
 * through a global, VFS callbacks find the real one through pAppData. The object must therefore
 * exist before a database is opened and outlive each connection made through it.
 */
#include "store/FaultVfs.h"

#include <stdexcept>

namespace test {

namespace {

// Non-null exactly while a FaultVfs lives; the file callbacks use it without a check.
FaultVfs* active = nullptr;

// base has to stay the first member: SQLite holds a pointer to it, and real() casts that back to
// the whole struct.
struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int xClose(sqlite3_file* f) {
    // Null methods mean the real file was never opened, so there is nothing to close.
    sqlite3_file* r = real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    // A fault replaces the real call: nothing is read, and for the calls below no byte is written
    // and no size changed.
    if (int rc = active->fault(FaultVfs::Op::Read)) return rc;
    return real(f)->pMethods->xRead(real(f), p, n, at);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    if (int rc = active->fault(FaultVfs::Op::Write)) return rc;
    return real(f)->pMethods->xWrite(real(f), p, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (int rc = active->fault(FaultVfs::Op::Truncate)) return rc;
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    // A failed sync leaves the earlier writes in the real file; only the answer to SQLite is an
    // error.
    if (int rc = active->fault(FaultVfs::Op::Sync)) return rc;
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
// A database with a write-ahead log shares its index through these four calls, so they must reach
// the real file.
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
// No memory-mapped pages: every read goes through xRead and can fail.
int xFetch(sqlite3_file*, sqlite3_int64, int, void** p) {
    *p = nullptr;
    // SQLITE_OK with a null page is no error: it tells SQLite to fall back to xRead.
    return SQLITE_OK;
}
int xUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// The entries are matched by position. Version 3 is the one that includes xFetch and xUnfetch, so
// SQLite asks for mapped pages here and is refused.
const sqlite3_io_methods kMethods = {3,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     xFetch,
                                     xUnfetch};

sqlite3_vfs* realVfs(sqlite3_vfs* v) { return static_cast<sqlite3_vfs*>(v->pAppData); }

int vOpen(sqlite3_vfs* v, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* ff = reinterpret_cast<FaultFile*>(f);
    // The real file's storage begins right behind the wrapper, in the one block SQLite allocates
    // from szOsFile.
    ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
    // Cleared first, so that a non-null value after xOpen can only have come from the real VFS.
    ff->real->pMethods = nullptr;
    ff->base.pMethods = nullptr;
    const int rc = realVfs(v)->xOpen(realVfs(v), name, ff->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so the wrapper has
    // methods just when the real file does.
    if (ff->real->pMethods) ff->base.pMethods = &kMethods;
    return rc;
}
int vDelete(sqlite3_vfs* v, const char* name, int syncDir) { return realVfs(v)->xDelete(realVfs(v), name, syncDir); }
int vAccess(sqlite3_vfs* v, const char* name, int flags, int* out) {
    return realVfs(v)->xAccess(realVfs(v), name, flags, out);
}
int vFullPathname(sqlite3_vfs* v, const char* name, int n, char* out) {
    return realVfs(v)->xFullPathname(realVfs(v), name, n, out);
}
void* vDlOpen(sqlite3_vfs* v, const char* name) { return realVfs(v)->xDlOpen(realVfs(v), name); }
void vDlError(sqlite3_vfs* v, int n, char* out) { realVfs(v)->xDlError(realVfs(v), n, out); }
void (*vDlSym(sqlite3_vfs* v, void* h, const char* sym))(void) { return realVfs(v)->xDlSym(realVfs(v), h, sym); }
void vDlClose(sqlite3_vfs* v, void* h) { realVfs(v)->xDlClose(realVfs(v), h); }
int vRandomness(sqlite3_vfs* v, int n, char* out) { return realVfs(v)->xRandomness(realVfs(v), n, out); }
int vSleep(sqlite3_vfs* v, int us) { return realVfs(v)->xSleep(realVfs(v), us); }
int vCurrentTime(sqlite3_vfs* v, double* out) { return realVfs(v)->xCurrentTime(realVfs(v), out); }
int vGetLastError(sqlite3_vfs* v, int n, char* out) { return realVfs(v)->xGetLastError(realVfs(v), n, out); }
int vCurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) { return realVfs(v)->xCurrentTimeInt64(realVfs(v), out); }

}  // namespace

FaultVfs::FaultVfs() {
    if (active) throw std::logic_error("one FaultVfs at a time");
    // A null name asks for the current default, so this must come before our own registration.
    real_ = sqlite3_vfs_find(nullptr);
    vfs_.iVersion = 2;
    // Room for the wrapper and the real file behind it; with less, the real VFS would write past
    // the block.
    vfs_.szOsFile = static_cast<int>(sizeof(FaultFile)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = "fault";
    vfs_.pAppData = real_;
    vfs_.xOpen = vOpen;
    vfs_.xDelete = vDelete;
    vfs_.xAccess = vAccess;
    vfs_.xFullPathname = vFullPathname;
    vfs_.xDlOpen = vDlOpen;
    vfs_.xDlError = vDlError;
    vfs_.xDlSym = vDlSym;
    vfs_.xDlClose = vDlClose;
    vfs_.xRandomness = vRandomness;
    vfs_.xSleep = vSleep;
    vfs_.xCurrentTime = vCurrentTime;
    vfs_.xGetLastError = vGetLastError;
    vfs_.xCurrentTimeInt64 = vCurrentTimeInt64;
    // Set before registering, so that a file opened through this VFS finds it.
    active = this;
    // The 1 makes it the default, which lets the store come through here without naming it.
    sqlite3_vfs_register(&vfs_, 1);
}

FaultVfs::~FaultVfs() {
    sqlite3_vfs_unregister(&vfs_);
    // The real VFS becomes the default again, so later opens are not left to a VFS that is gone.
    sqlite3_vfs_register(real_, 1);
    active = nullptr;
}

// Starts all counts from zero, so nth is relative to this call and not to the object's life.
void FaultVfs::arm(Op op, int nth, int count, bool full) {
    op_ = op;
    nth_ = nth;
    count_ = count;
    full_ = full;
    fired_ = false;
    for (int& c : calls_) c = 0;
}

// nth 0 is what disarms; the op given with it does not matter. This also clears the counts and
// fired(), so read those first.
void FaultVfs::disarm() { arm(Op::Read, 0); }

int FaultVfs::calls(Op op) const { return calls_[static_cast<int>(op)]; }

int FaultVfs::fault(Op op) {
    const int n = ++calls_[static_cast<int>(op)];
    // With nth 3 and count 2, calls 3 and 4 fail (differences 0 and 1) and call 5 passes
    // (difference 2). Subtracting, instead of adding nth and count, keeps kForever from
    // overflowing.
    if (nth_ == 0 || op != op_ || n < nth_ || n - nth_ >= count_) return SQLITE_OK;
    fired_ = true;
    switch (op) {
        case Op::Read: return SQLITE_IOERR_CORRUPTFS;
        case Op::Write: return full_ ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        case Op::Sync: return SQLITE_IOERR_FSYNC;
        case Op::Truncate: return SQLITE_IOERR_TRUNCATE;
    }
    return SQLITE_OK;
}

}  // namespace test
