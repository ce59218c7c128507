// One game per data folder: a second run waits for the first (up to --lock-wait) or exits with
// code 8 saying which process holds it; runs started together save a progress whose level,
// environment and round agree, one win after another.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string lockedRace(const std::string& args) {
    return RACE_BINARY " --content-dir " + test::contentDir() + " --headless --no-render " + args;
}

}  // namespace

TEST(DataFolderLock, ASecondRunWaitsForTheFolderOrSaysWhoHoldsIt) {
    const std::string dir = test::makeTempDir("faults-lock");
    const int fd = ::open((dir + "/settings.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const std::string self = std::to_string(::getpid());
    ASSERT_EQ(::write(fd, self.data(), self.size()), static_cast<ssize_t>(self.size()));

    const test::CommandRun busy =
        test::runCommand(lockedRace("--frames 5 --lock-wait 0.2 --data-dir " + dir + " 2>&1"));
    EXPECT_EQ(busy.code, 8) << busy.output;
    EXPECT_NE(busy.output.find("race: the data folder '" + dir + "' is in use by another game (process " + self +
                               "); waited 0.2 s for it (--lock-wait)"),
              std::string::npos)
        << busy.output;
    EXPECT_FALSE(fs::exists(dir + "/settings.sqlite")) << "the store was opened without the lock";

    // Let go while a run waits: it goes on.
    std::thread release([fd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::close(fd);
    });
    const test::CommandRun waited =
        test::runCommand(lockedRace("--frames 5 --lock-wait 20 --data-dir " + dir + " 2>&1"));
    release.join();
    EXPECT_EQ(waited.code, 0) << waited.output;
    fs::remove_all(dir);
}

TEST(DataFolderLock, RunsStartedTogetherSaveAProgressThatAgrees) {
    const std::string dir = test::makeTempDir("faults-lock");
    // Six at once: one plays, the others give up after half a second; then two that wait their turn.
    for (const auto& [count, wait] : {std::pair{6, "0.5"}, std::pair{2, "60"}}) {
        std::vector<pid_t> runs;
        for (int i = 0; i < count; ++i)
            runs.push_back(test::startCommand(lockedRace("--races 1 --json --lock-wait " + std::string(wait) +
                                                         " --data-dir " + dir + " >>" + dir + "/out 2>/dev/null")));
        for (const pid_t p : runs) {
            const int code = test::waitCommand(p);
            EXPECT_TRUE(code == 0 || code == 8) << code;
        }
    }
    int wins = 0;
    std::ifstream out(dir + "/out");
    for (std::string line; std::getline(out, line);) wins += line.find("\"outcome\":\"win\"") != std::string::npos;
    EXPECT_GE(wins, 3);
    eng::Log log;
    log.setStderr(false);
    eng::SettingsStore store(dir, log);
    const int level = store.getInt("PlayerLevel");
    EXPECT_EQ(level, wins);
    EXPECT_EQ(store.getInt("Environnumber"), level / 4 % 5);
    EXPECT_EQ(store.getInt("Roundnumber"), level % 4);
    fs::remove_all(dir);
}
