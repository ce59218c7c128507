#pragma once
// SIGTERM, SIGINT and SIGHUP ask the program to stop rather than kill it: while a StopSignals
// lives, such a signal is only noted, the run finishes the frame it is in, closes every output
// and exits with 128 + the signal's number. Blocking calls return early (EINTR) when one arrives.
#include <string>

namespace app {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    /// The first stop signal received, or 0.
    static int received();
    /// The exit code of a run stopped by `signal`: 128 + its number.
    static int exitCode(int signal) { return 128 + signal; }
    /// "SIGTERM", "SIGINT", "SIGHUP".
    static std::string name(int signal);
};

}  // namespace app
