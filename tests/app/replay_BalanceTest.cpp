// The balance report as a user runs it: its table and its balance.json agree with each other and
// with the same races played one by one from an empty store at the level; the chart is a PNG.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProgramRaces.h"
#include "support/TestSupport.h"

namespace {

using Json = nlohmann::json;

TEST(Balance, TheTableAgreesWithTheRacesItRan) {
    const std::string dir = test::makeTempDir("replay-balance");
    const apptest::Played run = apptest::playHeadless("--balance --seeds 3 --levels 2 --data-dir " + dir);
    ASSERT_EQ(run.code, 0) << run.out;

    std::ifstream in(dir + "/balance.json");
    const Json report = Json::parse(in);
    EXPECT_EQ(report.at("seeds"), 3);
    ASSERT_EQ(report.at("levels").size(), 2u);

    std::istringstream table(run.out);
    std::string line;
    std::getline(table, line);
    EXPECT_EQ(line,
              "level  environment  round  races  wins  win%  median-s  hits/race  careless-win%  careless-s  "
              "careless-hits");
    const std::regex row(R"(\s*(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+\.\d)\s+(\d+\.\d\d))"
                         R"(\s+(\d+)\s+(\d+\.\d)\s+(\d+\.\d\d))");
    for (const Json& level : report.at("levels")) {
        const int l = level.at("level");
        EXPECT_EQ(level.at("environment"), l / 4 % 5);
        EXPECT_EQ(level.at("round"), l % 4);
        ASSERT_TRUE(std::getline(table, line));
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, row)) << line;
        EXPECT_EQ(std::stoi(m[1]), l);
        EXPECT_EQ(std::stoi(m[4]), 3);
        // Each way of playing: its races are the same races played on their own from an empty store
        // at that level, and its columns sum them up.
        for (const bool careless : {false, true}) {
            SCOPED_TRACE(careless ? "careless" : "careful");
            const Json& way = level.at(careless ? "careless" : "careful");
            const Json& runs = way.at("runs");
            ASSERT_EQ(runs.size(), 3u);
            int wins = 0, hits = 0;
            std::vector<double> seconds;
            for (const Json& r : runs) {
                const std::string data =
                    dir + "/one-" + std::to_string(l) + "-" + r.at("seed").dump() + (careless ? "-careless" : "");
                const apptest::Played one =
                    apptest::playHeadless("--json --races 1 --seed " + r.at("seed").dump() + " --level " +
                                          std::to_string(l) + " --data-dir " + data + (careless ? " --careless" : ""));
                ASSERT_EQ(one.code, 0);
                const Json j = Json::parse(one.out);
                EXPECT_EQ(j.at("level"), l);
                EXPECT_EQ(j.at("outcome") == "win", r.at("win").get<bool>())
                    << "level " << l << " seed " << r.at("seed");
                EXPECT_EQ(j.at("seconds"), r.at("seconds"));
                EXPECT_EQ(j.at("hits"), r.at("hits"));
                wins += r.at("win").get<bool>() ? 1 : 0;
                hits += r.at("hits").get<int>();
                seconds.push_back(r.at("seconds"));
            }
            std::sort(seconds.begin(), seconds.end());
            EXPECT_EQ(way.at("races"), 3);
            EXPECT_EQ(way.at("wins"), wins);
            EXPECT_DOUBLE_EQ(way.at("winRate").get<double>(), 100.0 * wins / 3);
            EXPECT_DOUBLE_EQ(way.at("medianSeconds").get<double>(), seconds[1]);
            EXPECT_DOUBLE_EQ(way.at("hitsPerRace").get<double>(), hits / 3.0);
            const size_t at = careless ? 9 : 6;  // the way's win% column, then its seconds and hits
            if (!careless) {
                EXPECT_EQ(std::stoi(m[5]), wins);
            }
            EXPECT_EQ(std::stoi(m[at]), static_cast<int>(std::lround(100.0 * wins / 3)));
            EXPECT_NEAR(std::stod(m[at + 1]), seconds[1], 0.05);
            EXPECT_NEAR(std::stod(m[at + 2]), hits / 3.0, 0.005);
        }
    }
    std::ifstream png(dir + "/balance.png", std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    std::filesystem::remove_all(dir);
}

// Whatever ends a balance run, a stop signal it sees or a kill it cannot, the races it started end
// with it and it leaves no file behind: no report, no chart, no folder of races.
TEST(Balance, ARunEndedBySignalLeavesNoRaceRunningAndNoFileBehind) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(sig);
        const std::string dir = test::makeTempDir("replay-balance");
        const pid_t pid = test::startCommand(RACE_BINARY " --content-dir " + test::contentDir() +
                                             " --balance --seeds 100 --workers 3 --data-dir " + dir + " >/dev/null 2>" +
                                             dir + "/err");
        ASSERT_GT(pid, 0);
        std::vector<pid_t> races;
        for (int i = 0; i < 500 && races.size() < 3; ++i) {
            races = test::childrenOf(pid);
            ::usleep(10000);
        }
        ASSERT_EQ(races.size(), 3u);
        ::kill(pid, sig);
        EXPECT_EQ(test::waitCommand(pid), 128 + sig);
        for (const pid_t r : races) {
            for (int i = 0; i < 300 && test::running(r); ++i) ::usleep(10000);
            EXPECT_FALSE(test::running(r)) << "race " << r << " outlived the balance run";
        }
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"err"});
        std::ifstream err(dir + "/err");
        const std::string said((std::istreambuf_iterator<char>(err)), {});
        if (sig != SIGKILL) {
            EXPECT_NE(said.find("race: balance: stopped by SIG"), std::string::npos) << said;
        }
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
