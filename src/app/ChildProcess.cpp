/*
 * Starts a program by fork and exec, with its standard output and error tied to two pipes, and
 * keeps hold of it until it has been reaped. The caller polls the pipes and calls drain() until it
 * returns false, then wait() for the exit code. The destructor ends a child that was never waited
 * for.
 */
#include "app/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstring>

namespace app {

namespace {

// Upper bounds on the text kept per pipe; drainOne drops the oldest bytes beyond them.
constexpr size_t kOutLimit = 1 << 20;
constexpr size_t kErrLimit = 64 * 1024;

// The -1 makes a second close harmless, which the destructor relies on after drainOne has closed a
// pipe.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Between fork and exec only async-signal-safe calls: the parent may have other threads.
[[noreturn]] void becomeChild(char* const* argv, pid_t group, pid_t parent, int out, int err, bool search) {
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // The parent may have died before the line above took effect.
    if (::getppid() != parent) ::_exit(127);
    ::setpgid(0, group);
    // A blocked-signal mask survives both fork and exec, so without this the child would inherit
    // whatever the parent had blocked.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The pipe ends are close-on-exec, but the copies dup2 makes are not, so only the copies reach
    // the new program.
    if (::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(127);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    if (search) ::execvp(argv[0], argv);
    else ::execv(argv[0], argv);
    ::_exit(127);
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& args, pid_t group, bool search,
                                                  std::string& error) {
    // Built before the fork because allocating is not async-signal-safe. The pointers borrow from
    // args, which must hold at least the program's name.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return nullptr;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return nullptr;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    // The parent's copies of the write ends must go next: while it held them, read would never
    // report the end of the output.
    if (pid == 0) becomeChild(argv.data(), group, parent, out[1], err[1], search);
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        error = std::string("cannot start ") + args[0] + ": " + std::strerror(errno);
        ::close(out[0]);
        ::close(err[0]);
        return nullptr;
    }
    // Set here too, so that the group exists before the parent signals it.
    ::setpgid(pid, group == 0 ? pid : group);
    std::unique_ptr<ChildProcess> child(new ChildProcess());
    child->pid_ = pid;
    child->out_ = out[0];
    child->err_ = err[0];
    ::fcntl(child->out_, F_SETFL, O_NONBLOCK);
    ::fcntl(child->err_, F_SETFL, O_NONBLOCK);
    return child;
}

// Kills only an unreaped child, since the system may give a reaped pid to another process.
ChildProcess::~ChildProcess() {
    closeFd(out_);
    closeFd(err_);
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
}

bool ChildProcess::drainOne(int& fd, std::string& text, size_t limit) {
    char buf[4096];
    while (fd >= 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<size_t>(n));
            // Keeps the tail: 65536 bytes plus 4096 new ones, at a limit of 65536, lose their
            // first 4096.
            if (text.size() > limit) text.erase(0, text.size() - limit);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Empty for now but still open; the non-blocking mode set in start() is what ends the loop
        // here.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        closeFd(fd);
    }
    return false;
}

// Both pipes are read before the results are combined, so an open standard output cannot
// short-circuit the reading of standard error.
bool ChildProcess::drain() {
    const bool outOpen = drainOne(out_, outText_, kOutLimit);
    const bool errOpen = drainOne(err_, errText_, kErrLimit);
    return outOpen || errOpen;
}

// Blocks, so drain first: a child stuck writing to a full pipe would never end. Later calls return
// the stored code.
int ChildProcess::wait() {
    if (reaped_) return code_;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {}
    reaped_ = true;
    // An exit with 3 gives 3, an end by SIGKILL (9) gives 137, and a failed waitpid gives 127, the
    // same code as a failed exec.
    code_ = r != pid_ ? 127 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return code_;
}

}  // namespace app
