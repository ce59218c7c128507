// The program's main job as a user runs it: `race` without a display plays races with the
// autopilot from the stored progress and prints one block (or one JSON object) per race.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProgramRaces.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/store/SettingsStore.h"
#include "support/TestSupport.h"

using apptest::Played;
using apptest::Stored;
using apptest::storedIn;

namespace {

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(ProgramRaces, TheCarelessWayRunsStraightAheadFromGoWithoutEverWaiting) {
    // The balance report's careless player: the stick straight ahead from the first frame. It keeps
    // its line until a car throws it, and whenever it is on its feet it is running.
    const std::string dir = test::makeTempDir("pilot-program");
    const Played run = apptest::playHeadless("--careless --races 1 --json --seed 2 --level 8 --trace " + dir +
                                             "/t.jsonl --data-dir " + dir);
    ASSERT_EQ(run.code, 0) << run.out;
    const auto race = nlohmann::json::parse(lines(run.out).at(0));
    EXPECT_GT(race.at("hits").get<int>(), 0) << "a runner that never waits meets the traffic of level 8";
    std::ifstream in(dir + "/t.jsonl");
    std::string line;
    double x0 = std::nan(""), lastT = -1, standing = 0, longestStand = 0;
    bool thrown = false;
    int running = 0;
    eng::Vec3 was{0.0f};
    for (int frame = 0; std::getline(in, line); ++frame) {
        const auto f = nlohmann::json::parse(line);
        if (f.at("runners").empty()) continue;
        const auto& p = f.at("runners")[0];
        const double t = f.at("t").get<double>();
        const eng::Vec3 at(p.at("pos")[0].get<float>(), p.at("pos")[1].get<float>(), p.at("pos")[2].get<float>());
        if (p.at("finished")) break;
        if (p.at("ragdolled")) thrown = true;
        if (std::isnan(x0)) x0 = at.x;
        if (!thrown) {
            EXPECT_NEAR(at.x, x0, 5e-3) << "frame " << frame;
        }
        if (t > lastT && lastT >= 0 && !p.at("ragdolled")) {
            // On its feet between two frames of race time: it moved on, or it is winding up.
            standing = at.z > was.z + 1e-4f ? 0 : standing + (t - lastT);
            longestStand = std::max(longestStand, standing);
            ++running;
        }
        lastT = t;
        was = at;
    }
    EXPECT_GT(running, 300);
    EXPECT_LT(longestStand, 0.3) << "it stood still on its feet";
    std::filesystem::remove_all(dir);
}

}  // namespace

TEST(ProgramRaces, PrintsOneBlockPerRaceAndTheSameSeedPrintsTheSameRaces) {
    const std::string dir = test::makeTempDir("pilot-program");
    const Played first = apptest::playHeadless("--races 2 --seed 4 --data-dir " + dir + "/a");
    // Watched the second time: writing the flight trace reads every body and must not change the race.
    const Played again =
        apptest::playHeadless("--races 2 --seed 4 --data-dir " + dir + "/b --trace " + dir + "/trace.jsonl");
    ASSERT_EQ(first.code, 0) << first.out;
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(first.out, again.out);

    const std::regex head(R"(race (\d+)  level (\d+)  environment (\d+)  round (\d+)  (win|loss)  (\d+\.\d) s)");
    const std::regex row(R"(([1-4])  (.+)  (\d{4,}))");
    const auto l = lines(first.out);
    ASSERT_EQ(l.size(), 10u) << first.out;
    int level = 0;
    for (int k = 0; k < 2; ++k) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l[k * 5], m, head)) << l[k * 5];
        EXPECT_EQ(std::stoi(m[1]), k + 1);
        // From an empty store, each win moves on by one level and a loss replays the same one.
        EXPECT_EQ(std::stoi(m[2]), level);
        EXPECT_EQ(std::stoi(m[3]), level / 4 % 5);
        EXPECT_EQ(std::stoi(m[4]), level % 4);
        if (m[5] == "win") ++level;
        for (int i = 1; i <= 4; ++i) {
            ASSERT_TRUE(std::regex_match(l[k * 5 + i], m, row)) << l[k * 5 + i];
            EXPECT_EQ(std::stoi(m[1]), i);
        }
    }
    const Stored s = storedIn(dir + "/a");
    EXPECT_EQ(s.level, level);
    EXPECT_EQ(s.round, level % 4);
    std::filesystem::remove_all(dir);
}

TEST(ProgramRaces, JsonFromTheStoredProgressOneObjectPerRace) {
    const std::string dir = test::makeTempDir("pilot-program");
    {
        eng::Log log;
        log.setStderr(false);
        eng::SettingsStore store(dir, log);
        store.setInt("PlayerLevel", 23);
        store.setInt("Environnumber", 4);
        store.setInt("Roundnumber", 3);
    }
    const Played run = apptest::playHeadless("--races 2 --json --seed 9 --data-dir " + dir);
    ASSERT_EQ(run.code, 0) << run.out;
    const auto l = lines(run.out);
    ASSERT_EQ(l.size(), 2u) << run.out;
    const auto a = nlohmann::json::parse(l[0]);
    const auto b = nlohmann::json::parse(l[1]);
    EXPECT_EQ(a.at("race"), 1);
    EXPECT_EQ(a.at("level"), 23);
    EXPECT_EQ(a.at("environment"), 4);
    EXPECT_EQ(a.at("round"), 3);
    ASSERT_EQ(a.at("rows").size(), 4u);
    EXPECT_TRUE(a.at("rows")[0].at("distance").is_string());
    EXPECT_GT(a.at("seconds").get<double>(), 0.0);
    // After the last round of the last environment a win starts again at environment 0, round 0.
    const bool won = a.at("outcome") == "win";
    EXPECT_EQ(b.at("race"), 2);
    EXPECT_EQ(b.at("level"), won ? 24 : 23);
    EXPECT_EQ(b.at("environment"), won ? 0 : 4);
    EXPECT_EQ(b.at("round"), won ? 0 : 3);
    const int last = b.at("level").get<int>() + (b.at("outcome") == "win" ? 1 : 0);
    EXPECT_EQ(storedIn(dir).level, last);
    std::filesystem::remove_all(dir);
}
