#pragma once
// Runs a shell command (the `race` program, for the tests of the program) and keeps what it
// printed on standard output, with its exit code.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace test {

struct CommandRun {
    int code;            // the exit code; -1 when the command did not exit normally
    std::string output;  // standard output
};

inline CommandRun runCommand(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buf[512];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = p ? pclose(p) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace test
