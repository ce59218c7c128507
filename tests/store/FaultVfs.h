#pragma once
// An SQLite VFS over the real one that fails the Nth read, write or sync of any file SQLite
// opens (the database, its write-ahead log), once or from then on, so that the store meets every
// I/O error a disk can give at every point of its work. While one lives it is SQLite's default.
#include <sqlite3.h>

namespace test {

class FaultVfs {
public:
    enum class Op { Read, Write, Sync };
    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    /// From now on, the nth call of op fails (counted from 1); sticky: every later one too. A
    /// failed write says the disk is full when full is set, else that it had an I/O error.
    void arm(Op op, int nth, bool sticky = false, bool full = false);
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
    bool sticky_ = false;
    bool full_ = false;
    bool fired_ = false;
    int calls_[3] = {0, 0, 0};
};

}  // namespace test
