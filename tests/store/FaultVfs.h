#pragma once
// An SQLite VFS over the real one that fails the Nth read, write, sync or truncate of any file
// SQLite opens (the database, its write-ahead log), and the calls of that kind after it, k in a
// row or from then on, so that the store meets every I/O error a disk can give at every point of
// its work. A failed read gives what the real one gives for EIO (which SQLite may go on to call
// damage). While one lives it is SQLite's default.
#include <sqlite3.h>

#include <climits>

namespace test {

class FaultVfs {
public:
    enum class Op { Read, Write, Sync, Truncate };
    /// A count of failures that never ends: a dead disk.
    static constexpr int kForever = INT_MAX;
    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    /// From now on, the nth call of op (counted from 1) and the count - 1 after it fail. A failed
    /// write says the disk is full when full is set, else that it had an I/O error.
    void arm(Op op, int nth, int count = 1, bool full = false);
    /// Counts only: nothing fails.
    void disarm();
    /// Calls of op since the last arm or disarm.
    int calls(Op op) const;
    /// Whether a call has been failed since the last arm.
    bool fired() const { return fired_; }

    /// The hook of every wrapped file: whether this call of op fails, and with which code.
    int fault(Op op);

private:
    sqlite3_vfs vfs_{};
    sqlite3_vfs* real_ = nullptr;
    Op op_ = Op::Read;
    int nth_ = 0;  // 0: disarmed
    int count_ = 1;
    bool full_ = false;
    bool fired_ = false;
    int calls_[4] = {0, 0, 0, 0};
};

}  // namespace test
