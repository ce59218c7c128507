#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

namespace {

struct Outcome {
    int code;
    std::string output;
};

Outcome race(const std::string& args, const std::string& env = "") {
    const test::CommandRun run = test::runCommand(env + " " RACE_BINARY " " + args + " 2>&1");
    return {run.code, run.output};
}

}  // namespace

TEST(Program, HeadlessRaceSceneLogsTheStoredLevel) {
    const std::string dir = test::makeTempDir("program");
    Outcome fresh = race("--headless --frames 10 --data-dir " + dir + "/a");
    EXPECT_EQ(fresh.code, 0) << fresh.output;
    EXPECT_NE(fresh.output.find("envir\t0\t0\n"), std::string::npos) << fresh.output;
    EXPECT_TRUE(std::filesystem::exists(dir + "/a/settings.sqlite"));

    {
        eng::Log log;
        log.setStderr(false);
        eng::SettingsStore store(dir + "/b", log);
        store.setInt("Environnumber", 3);
        store.setInt("Roundnumber", 1);
    }
    Outcome stored = race("--headless --frames 10", "RACE_DATA_DIR=" + dir + "/b");
    EXPECT_EQ(stored.code, 0) << stored.output;
    EXPECT_NE(stored.output.find("envir\t3\t1\n"), std::string::npos) << stored.output;
    std::filesystem::remove_all(dir);
}

TEST(Program, ExitCodesForBadArgumentsContentThatDoesNotLoadAndMissedScreenshots) {
    const std::string dir = test::makeTempDir("program");
    const struct {
        const char* args;
        int code;
        const char* says;
    } rows[] = {
        {"--frames -3", 2, "--frames"},
        {"--no-such-option", 2, "no-such-option"},
        {"--render --no-render", 2, "excludes"},
        {"--headless --frames 1 --scene scenes/none.json", 3, "the scene 'scenes/none.json' cannot be loaded"},
        {"--headless --frames 1 --scene nowhere", 3, "no scene named 'nowhere'"},
        {"--headless --scene demo --frames 3 --screenshot late.png --at-frame 10", 5,
         "screenshot 'late.png' not written: the run ended after 3 frames, before frame 10"},
        {"--headless --scene demo --no-render --screenshot none.png --at-frame 0", 5,
         "screenshot 'none.png' (frame 0) not written"},
    };
    for (const auto& r : rows) {
        Outcome run = race(std::string(r.args) + " --data-dir " + dir);
        EXPECT_EQ(run.code, r.code) << r.args << "\n" << run.output;
        EXPECT_NE(run.output.find(r.says), std::string::npos) << r.args << "\n" << run.output;
    }
    std::filesystem::remove_all(dir);
}

TEST(Program, AHeadlessScreenshotEqualsTheSameFrameOfARunThatDrawsEveryFrame) {
    // The demo's figure strolls with its trail and the bar fills, so a neighbouring frame differs.
    const std::string dir = test::makeTempDir("program");
    std::string pictures[2];
    for (int render = 0; render < 2; ++render) {
        const std::string file = dir + (render ? "/every.png" : "/alone.png");
        Outcome run = race("--headless --scene demo --screenshot " + file + " --at-frame 20 --data-dir " + dir +
                           (render ? " --render" : ""));
        EXPECT_EQ(run.code, 0) << run.output;
        std::ifstream in(file, std::ios::binary);
        pictures[render].assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_FALSE(pictures[0].empty());
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the screenshots differ";
    std::filesystem::remove_all(dir);
}
