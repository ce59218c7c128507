/*
 * Writes lines straight to a file descriptor. append joins padding, the previous line's newline
 * and the new line into one buffer for writeAll, which keeps size_ at the bytes written, as the
 * page arithmetic needs. The first failure stays in error_ and stops later writes.
 */
#include "app/LineFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

LineFile::LineFile(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) fail(errno);
    if (const long page = ::sysconf(_SC_PAGESIZE); page > 0) page_ = page;
}

LineFile::~LineFile() {
    if (fd_ >= 0) ::close(fd_);
}

void LineFile::fail(int error) {
    if (error_.empty()) error_ = "cannot write the trace '" + path_ + "': " + std::strerror(error);
}

bool LineFile::writeAll(std::string_view bytes) {
    while (ok() && !bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so a full disk is reported.
            fail(n < 0 ? errno : ENOSPC);
            break;
        }
        size_ += n;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return ok();
}

bool LineFile::append(std::string_view line) {
    if (!ok()) return false;
    buffer_.clear();
    // With 4096-byte pages and 4000 bytes written, a 200-byte line would start at 4001 and cross;
    // 95 spaces and the newline move it to 4096.
    if (lineOpen_) {
        const long long lineStart = size_ + 1;
        const auto length = static_cast<long long>(line.size());
        // A line that fits a page but would cross into the next starts there instead.
        if (length <= page_ && lineStart % page_ != 0 && lineStart % page_ + length > page_)
            buffer_.assign(static_cast<size_t>(page_ - lineStart % page_), ' ');
        buffer_ += '\n';
    }
    buffer_.append(line);
    lineOpen_ = true;
    return writeAll(buffer_);
}

bool LineFile::close() {
    if (fd_ < 0) return ok();
    if (lineOpen_) writeAll("\n");
    lineOpen_ = false;
    if (::close(fd_) != 0 && errno != EINTR) fail(errno);
    fd_ = -1;
    return ok();
}

}  // namespace app
