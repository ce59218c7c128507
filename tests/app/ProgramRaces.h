#pragma once
// The program as the tests of its races run it: headless, drawing nothing, over the game's
// content, keeping what it printed on standard output (the log goes to stderr and is dropped);
// and the progress a run left in its store.
#include <string>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

namespace apptest {

struct Played {
    int code;
    std::string out;  // stdout: the printed races
};

/// Runs `race --headless --no-render --content-dir <content> args`.
inline Played playHeadless(const std::string& args) {
    const test::CommandRun run = test::runCommand(RACE_BINARY " --headless --no-render --content-dir " +
                                                  test::contentDir() + " " + args + " 2>/dev/null");
    return {run.code, run.output};
}

struct Stored {
    int level, environment, round;
    bool operator==(const Stored&) const = default;
};

/// The stored progress in a data folder; a value that is not there reads as the game reads it, 0.
inline Stored storedIn(const std::string& dir) {
    eng::Log log;
    log.setStderr(false);
    eng::SettingsStore store(dir, log);
    return {store.getInt("PlayerLevel", 0), store.getInt("Environnumber", 0), store.getInt("Roundnumber", 0)};
}

}  // namespace apptest
