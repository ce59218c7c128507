/*
 * Loads a file into a string through one descriptor: it opens the path, checks type and size with
 * fstat, then reads until read() returns 0. The checks look at the open descriptor, not the path,
 * so the file that was checked is the one that is read. The size limit is tested on st_size and
 * again on the bytes read, since the file may grow in between.
 */
#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace eng {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

constexpr size_t kReadPadding = 64;

std::runtime_error tooLarge(size_t maxBytes) {
    return std::runtime_error("larger than the limit of " + std::to_string(maxBytes >> 20) + " MB");
}

}  // namespace

std::optional<std::string> readRegularFile(const std::string& path, size_t maxBytes) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        // ENOTDIR means a parent in the path is not a folder, which counts as no such file too.
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        throw std::runtime_error(std::string("cannot open: ") + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw std::runtime_error(std::string("cannot open: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw std::runtime_error("not a regular file");
    if (static_cast<uint64_t>(st.st_size) > maxBytes) throw tooLarge(maxBytes);
    // Read straight into the text, leaving room past its end that a parser may read into
    // (simdjson copies a text that has none), and a byte more to find the end in.
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size) + kReadPadding + 1);
    size_t used = 0;
    for (;;) {
        // Without free room the read below would ask for 0 bytes, and its 0 would pass for the end
        // of the file.
        if (text.capacity() - used <= kReadPadding) text.reserve(text.capacity() * 2);  // it grew since fstat
        // For 1000 bytes the capacity is at least 1065 and the size at least 1001, so the spare
        // byte lets a further read report the end.
        text.resize(text.capacity() - kReadPadding);
        const ssize_t n = ::read(fd.get(), text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error(std::string("cannot read: ") + std::strerror(errno));
        if (n == 0) break;
        used += static_cast<size_t>(n);
        if (used > maxBytes) throw tooLarge(maxBytes);
    }
    text.resize(used);
    return text;
}

}  // namespace eng
