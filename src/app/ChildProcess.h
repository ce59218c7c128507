#pragma once
// A program this one starts and owns: it runs in a process group this program chooses (so that
// one signal reaches all of its children), its standard output and error come back through pipes,
// and the kernel kills it when this program dies, even by SIGKILL, so none is left behind.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace app {

class ChildProcess {
public:
    /// Starts args[0] (a path, or a name looked up in PATH when `search`) in process group
    /// `group` (0: a new group that it leads). nullptr, with `error` set, when it cannot start.
    static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args, pid_t group, bool search,
                                               std::string& error);
    /// A child still running is killed and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    /// The pipes still open (standard output first), -1 for a closed one: for poll().
    int outFd() const { return out_; }
    int errFd() const { return err_; }
    /// Reads what the pipes hold now without waiting; true while either is still open.
    bool drain();
    const std::string& out() const { return outText_; }
    /// The end of its standard error (at most the last 64 KB).
    const std::string& err() const { return errText_; }
    /// Waits for it to end; its exit code, or 128 + N for a child ended by signal N.
    int wait();

private:
    ChildProcess() = default;
    bool drainOne(int& fd, std::string& text, size_t limit);

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outText_;
    std::string errText_;
    bool reaped_ = false;
    int code_ = 0;
};

}  // namespace app
