#pragma once
// One game per data folder: an exclusive lock (flock) on the file `<dataDir>/settings.lock`, held
// for as long as this object lives, so that two processes never read and save one store at once.
// The holder's process id is written in the file, for the message of one that waits. The kernel
// lets go of the lock when its process ends, however it ends.
#include <functional>
#include <string>

namespace eng {

class DataFolderLock {
public:
    enum class Result { Held, InUse, Unavailable };
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    /// Takes the lock of dataDir, waiting at most waitSeconds for another process to let go of it
    /// and giving up early when stop() says so. Held; InUse when another holds it still (the
    /// message names it); Unavailable when no lock can be had there (a folder that cannot be
    /// written: the message says why).
    Result acquire(const std::string& dataDir, double waitSeconds, const std::function<bool()>& stop = {});
    /// Why the lock was not taken.
    const std::string& message() const { return message_; }

private:
    int fd_ = -1;
    std::string message_;
};

}  // namespace eng
