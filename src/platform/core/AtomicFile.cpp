#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace eng {

namespace {

namespace fs = std::filesystem;

// "dir/name.tmp-PID-N.ext": beside the target, with its extension (a tool that writes the
// temporary file may pick the format by it).
std::string temporaryName(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    const std::string tag = ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fs::path name = target.stem();
    name += tag;
    name += target.extension();
    return (target.parent_path() / name).string();
}

// Temporary files of this target that a killed process left ("name.tmp-PID-N.ext", PID gone).
void removeLeftovers(const fs::path& target) {
    const std::string prefix = target.stem().string() + ".tmp-";
    const std::string ext = target.extension().string();
    std::error_code ec;
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(ext) || !e.is_regular_file(ec)) continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove(e.path(), ec);
    }
}

int closeChecked(int fd) {
    // Linux closes the descriptor even when close reports an error; it is never retried.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    // The file a link names is the one replaced; the link stays.
    const fs::path followed = fs::is_symlink(path_, ec) ? fs::weakly_canonical(path_, ec) : fs::path(path_);
    target_ = ec ? path_ : followed.string();
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        inPlace_ = true;
        writing_ = target_;
        fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) fail("cannot write", errno);
        else ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        return;
    }
    removeLeftovers(target_);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        writing_ = temporaryName(target_);
        fd_ = ::open(writing_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        fail("cannot write", errno);
        writing_.clear();
    }
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !inPlace_ && !writing_.empty()) ::unlink(writing_.c_str());
}

void AtomicFile::fail(const std::string& what, int error) {
    if (error_.empty()) error_ = what + " '" + path_ + "': " + std::strerror(error);
}

bool AtomicFile::write(std::string_view bytes) {
    while (ok() && !bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail("cannot write", n < 0 ? errno : ENOSPC);
            break;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return ok();
}

bool AtomicFile::commit() {
    if (!ok()) return false;
    // A device need not sync (a pipe cannot); a regular file must be on disk before it replaces one.
    if (!inPlace_ && ::fsync(fd_) != 0) fail("cannot write", errno);
    const int closed = closeChecked(fd_);
    fd_ = -1;
    if (closed != 0) fail("cannot write", closed);
    if (!ok() || inPlace_) return committed_ = ok();
    if (::rename(writing_.c_str(), target_.c_str()) != 0) {
        fail("cannot replace", errno);
        return false;
    }
    committed_ = true;
    // The rename itself lasts once the folder is synced.
    const std::string dir = fs::path(target_).parent_path().string();
    const int d = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    return true;
}

std::string AtomicFile::writeWhole(const std::string& path, std::string_view bytes) {
    AtomicFile f(path);
    f.write(bytes);
    f.commit();
    return f.error();
}

}  // namespace eng
