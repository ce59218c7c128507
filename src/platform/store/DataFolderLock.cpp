/*
 * Polls for an exclusive flock on a file in the data folder until it is granted, the time runs out
 * or the caller stops it. The open descriptor carries the lock, so success leaves it in fd_ for
 * the destructor to close.
 */
#include "platform/store/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace eng {

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

DataFolderLock::Result DataFolderLock::acquire(const std::string& dataDir, double waitSeconds,
                                               const std::function<bool()>& stop) {
    const std::string path = dataDir + "/settings.lock";
    // No O_TRUNC, since a waiter's open would wipe the holder's id; O_CLOEXEC keeps an exec'd
    // program from holding the lock on.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        message_ = "cannot open '" + path + "': " + std::strerror(errno);
        return Result::Unavailable;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(waitSeconds);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) break;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            message_ = "cannot lock '" + path + "': " + std::strerror(errno);
            return Result::Unavailable;
        }
        // Reached only after a failed try, so a wait of 0 still tries once.
        if (Clock::now() >= deadline || (stop && stop())) {
            char holder[32] = {};
            const ssize_t n = ::pread(fd_, holder, sizeof holder - 1, 0);
            const std::string pid = n > 0 ? std::string(holder, static_cast<size_t>(n)) : std::string();
            message_ = "the data folder '" + dataDir + "' is in use by another game" +
                       (pid.empty() ? std::string() : " (process " + pid + ")");
            ::close(fd_);
            // Keeps the destructor from closing a descriptor number that may be reused by then.
            fd_ = -1;
            return Result::InUse;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The holder's id is only a note for the message of one that waits.
    const std::string self = std::to_string(::getpid());
    // Truncated first, since 87 written over 12345 would read as 87345.
    const bool noted = ::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, self.data(), self.size(), 0) > 0;
    static_cast<void>(noted);
    return Result::Held;
}

}  // namespace eng
