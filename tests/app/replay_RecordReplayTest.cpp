// Recording, replaying and tracing whole races through the program, as a user runs them: a race
// recorded from the menu (the autopilot's taps and stick) replays to the same rows, the same
// state hash at every frame and the same stored progress; seeds change the hashes; a stick held
// at one deflection moves the player's runner sideways at that fraction of its speed up to the
// course's edge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProgramRaces.h"
#include "support/TestSupport.h"

using apptest::Played;
using apptest::storedIn;

namespace {

using Json = nlohmann::json;

std::string readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<Json> traceOf(const std::string& file) {
    std::vector<Json> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(Json::parse(l));
    return out;
}

std::vector<std::string> hashes(const std::vector<Json>& trace) {
    std::vector<std::string> out;
    for (const Json& f : trace) out.push_back(f.at("hash"));
    return out;
}

/// A designer field of a component of the race scene (the last one of that type); NaN without one.
double designerValue(const std::string& type, const std::string& field) {
    const Json scene = Json::parse(readFile(test::contentDir() + "/scenes/race.json"));
    double value = std::nan("");
    std::function<void(const Json&)> walk = [&](const Json& j) {
        if (j.is_object()) {
            if (j.value("type", "") == type && j.contains(field)) value = j[field].get<double>();
            for (const auto& [k, v] : j.items()) walk(v);
        } else if (j.is_array()) {
            for (const auto& v : j) walk(v);
        }
    };
    walk(scene);
    return value;
}

class Replay : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir = test::makeTempDir("replay-race");
};

TEST_F(Replay, ARaceRecordedFromTheMenuReplaysToTheSameRowsHashesAndStore) {
    // As a windowed run plays: from the menu, the autopilot tapping Start, racing, tapping the panel.
    const Played rec = apptest::playHeadless("--scene menu --autopilot --races 1 --seed 5 --record " + dir +
                                             "/rec.json --trace " + dir + "/a.jsonl --data-dir " + dir + "/a");
    ASSERT_EQ(rec.code, 0) << rec.out;
    const Json script = Json::parse(readFile(dir + "/rec.json"));
    EXPECT_EQ(script.at("seed"), 5);
    EXPECT_EQ(script.at("scene"), "menu");
    const Json& events = script.at("events");
    ASSERT_GT(events.size(), 3u);
    EXPECT_TRUE(events[0].contains("tap")) << "the menu's start button comes first: " << events[0];
    EXPECT_TRUE(events.back().contains("tap")) << "the result panel's button comes last: " << events.back();

    // The seed, the scene and the frame time come from the script; the replay records itself too.
    const Played again = apptest::playHeadless("--input " + dir + "/rec.json --races 1 --trace " + dir +
                                               "/b.jsonl --record " + dir + "/rec2.json --data-dir " + dir + "/b");
    ASSERT_EQ(again.code, 0) << again.out;
    EXPECT_EQ(again.out, rec.out);
    const auto a = traceOf(dir + "/a.jsonl"), b = traceOf(dir + "/b.jsonl");
    ASSERT_GT(a.size(), 600u);
    EXPECT_EQ(hashes(a), hashes(b));
    EXPECT_EQ(readFile(dir + "/a.jsonl"), readFile(dir + "/b.jsonl"));
    EXPECT_EQ(readFile(dir + "/rec2.json"), readFile(dir + "/rec.json"));
    EXPECT_EQ(storedIn(dir + "/a"), storedIn(dir + "/b"));
    EXPECT_EQ(a.front().at("scene"), "menu");
    EXPECT_EQ(a.back().at("race"), 1);
}

TEST_F(Replay, DifferentSeedsGiveDifferentHashesAndTheSameSeedTheSame) {
    const struct {
        const char* name;
        const char* seed;
    } runs[] = {{"one", "1"}, {"two", "2"}, {"again", "1"}};
    for (const auto& r : runs)
        ASSERT_EQ(apptest::playHeadless(std::string("--races 1 --frames 300 --seed ") + r.seed + " --trace " + dir +
                                        "/" + r.name + ".jsonl --data-dir " + dir + "/" + r.name)
                      .code,
                  0);
    const auto one = hashes(traceOf(dir + "/one.jsonl")), two = hashes(traceOf(dir + "/two.jsonl"));
    ASSERT_EQ(one.size(), 300u);
    ASSERT_EQ(two.size(), 300u);
    EXPECT_EQ(hashes(traceOf(dir + "/again.jsonl")), one);
    for (size_t i = 0; i < one.size(); ++i) EXPECT_NE(one[i], two[i]) << "frame " << i;
    // Once the countdown has started the race, the state moves on every frame, and so does its
    // digest; before, the race stands frozen.
    const auto clock = traceOf(dir + "/one.jsonl");
    int moved = 0;
    for (size_t i = 1; i < one.size(); ++i) {
        if (clock[i].at("t") == clock[i - 1].at("t")) continue;
        EXPECT_NE(one[i], one[i - 1]) << "frame " << i;
        ++moved;
    }
    EXPECT_GT(moved, 100);
}

TEST_F(Replay, AStickHeldAtOneDeflectionStepsThePlayerSidewaysAtThatFractionOfItsSpeed) {
    constexpr double kH = -0.5;
    constexpr double kDt = 1.0 / 60.0;
    std::ofstream(dir + "/stick.json") << R"({"scene": "2", "events": [{"frame": 0, "stick": [-0.5, 0.25]}]})";
    const Played run =
        apptest::playHeadless("--input " + dir + "/stick.json --races 1 --trace " + dir + "/t.jsonl --data-dir " + dir);
    ASSERT_EQ(run.code, 0) << run.out;
    const double speed = designerValue("Player", "speed");
    ASSERT_GT(speed, 0);
    // Stepping left it comes to the course's left edge and goes no further (until the course
    // narrows before the finish).
    const double edge = designerValue("CourseBounds", "minX");
    const double narrowing = designerValue("CourseBounds", "narrowFromZ");
    ASSERT_LT(edge, 0);
    const auto trace = traceOf(dir + "/t.jsonl");
    int stepped = 0, atEdge = 0;
    for (size_t i = 1; i < trace.size(); ++i) {
        const Json &was = trace[i - 1], &now = trace[i];
        if (was.at("runners").empty() || now.at("runners").empty()) continue;
        if (now.at("t") == was.at("t")) continue;  // the countdown: the race stands frozen
        const Json &p0 = was.at("runners")[0], &p1 = now.at("runners")[0];
        if (p1.at("finished") || p0.at("finished") || p1.at("pos")[2].get<double>() > narrowing) break;
        const double dx = p1.at("pos")[0].get<double>() - p0.at("pos")[0].get<double>();
        if (!p0.at("ragdolled") && !p1.at("ragdolled")) {
            const double x = p1.at("pos")[0].get<double>();
            if (x <= edge + 1e-4) {
                EXPECT_NEAR(x, edge, 1e-4) << "frame " << now.at("frame");
                ++atEdge;
            } else {
                // Standing: the runner steps h x speed x frame time along x every frame.
                EXPECT_NEAR(dx, kH * speed * kDt, 2e-5) << "frame " << now.at("frame");
                ++stepped;
            }
        }
    }
    EXPECT_GT(stepped, 100) << "the runner stood for too few frames to tell";
    EXPECT_GT(atEdge, 100) << "the runner never stood long at the edge";
    EXPECT_EQ(trace.front().at("runners")[0].at("name"), "You");
    // A script that ends before the race leaves the stick released: the run ends with the race.
    EXPECT_NE(run.out.find("race 1  level 0"), std::string::npos) << run.out;
}

TEST_F(Replay, AStickPushedStraightTowardsTheFinishRunsThePlayerAlongItsStartLine) {
    std::ofstream(dir + "/up.json") << R"({"scene": "2", "events": [{"frame": 0, "stick": [0, 1]}]})";
    const Played run =
        apptest::playHeadless("--input " + dir + "/up.json --races 1 --trace " + dir + "/t.jsonl --data-dir " + dir);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("race 1  level 0"), std::string::npos) << run.out;
    const auto trace = traceOf(dir + "/t.jsonl");
    // Until a car first throws it: it runs forward and keeps its line.
    double x0 = std::nan(""), z = 0;
    for (const Json& f : trace) {
        if (f.at("runners").empty()) continue;
        const Json& p = f.at("runners")[0];
        if (p.at("ragdolled") || p.at("finished")) break;
        if (std::isnan(x0)) x0 = p.at("pos")[0].get<double>();
        // The push reads as a hair to the right (the joystick's push floor): under 0.005 over a race.
        EXPECT_NEAR(p.at("pos")[0].get<double>(), x0, 5e-3) << "frame " << f.at("frame");
        z = p.at("pos")[2].get<double>();
    }
    EXPECT_GT(z, 2.0) << "the runner did not run";
}

TEST_F(Replay, TheTraceShowsThePlayerInClearViewWithItsLabelOverItsOwnHead) {
    // Every round's start, the runner pushed straight ahead: the computer runners start in their
    // own columns, behind the player's runner, and none covers it.
    for (const int level : {0, 1, 2, 3}) {
        std::ofstream(dir + "/up.json") << R"({"scene": "2", "events": [{"frame": 0, "stick": [0, 1]}]})";
        const std::string trace = dir + "/t" + std::to_string(level) + ".jsonl";
        const Played run =
            apptest::playHeadless("--input " + dir + "/up.json --frames 330 --level " + std::to_string(level) +
                                  " --trace " + trace + " --data-dir " + dir + "/d" + std::to_string(level));
        ASSERT_EQ(run.code, 0) << run.out;
        int frames = 0;
        for (const Json& f : traceOf(trace)) {
            const Json& rs = f.at("runners");
            ASSERT_EQ(rs.size(), 4u);
            const Json& p = rs[0];
            const auto b = p.at("box").get<std::vector<double>>();
            const auto at = p.at("screen").get<std::vector<double>>();
            const auto label = p.at("label").get<std::vector<double>>();
            // The box holds the tracked hips; the label shows within the runner's own column, and
            // while it runs, over its head by less than half its height.
            EXPECT_TRUE(b[0] < at[0] && at[0] < b[2] && b[1] < at[1] && at[1] < b[3]) << f.at("frame");
            EXPECT_TRUE(b[0] < label[0] && label[0] < b[2]) << f.at("frame");
            if (!p.at("ragdolled")) {
                EXPECT_LT(label[1], b[1]) << f.at("frame");
                EXPECT_GT(label[1], b[1] - 0.5 * (b[3] - b[1])) << f.at("frame");
            }
            for (size_t k = 1; k < rs.size(); ++k) {
                const auto o = rs[k].at("box").get<std::vector<double>>();
                const double w = std::max(0.0, std::min(o[2], b[2]) - std::max(o[0], b[0]));
                const double h = std::max(0.0, std::min(o[3], b[3]) - std::max(o[1], b[1]));
                if (rs[k].at("depth").get<double>() < p.at("depth").get<double>()) {
                    EXPECT_LT(w * h, 0.25 * (b[2] - b[0]) * (b[3] - b[1])) << "level " << level << " runner " << k;
                }
            }
            ++frames;
        }
        EXPECT_EQ(frames, 330);
    }
}

TEST_F(Replay, AStickPulledBackStandsThePlayerStillAndAPushForwardThenRunsIt) {
    // Pulled straight back from the first frame for 5 s of race, then pushed forward.
    std::ofstream(dir + "/back.json")
        << R"({"scene": "2", "events": [{"frame": 0, "stick": [0, -1]}, {"t": 5, "stick": [0, 1]}]})";
    const Played run = apptest::playHeadless("--input " + dir + "/back.json --frames 700 --trace " + dir +
                                             "/t.jsonl --data-dir " + dir);
    ASSERT_EQ(run.code, 0) << run.out;
    const auto trace = traceOf(dir + "/t.jsonl");
    Json start;
    int held = 0;
    double lastZ = 0;
    for (const Json& f : trace) {
        if (f.at("runners").empty()) continue;
        const Json& p = f.at("runners")[0];
        if (start.is_null()) start = p.at("pos");
        lastZ = p.at("pos")[2].get<double>();
        if (f.at("t").get<double>() > 5.0) continue;
        ++held;
        EXPECT_FALSE(p.at("ragdolled")) << "frame " << f.at("frame");
        const double dx = p.at("pos")[0].get<double>() - start[0].get<double>();
        const double dz = p.at("pos")[2].get<double>() - start[2].get<double>();
        EXPECT_LT(std::hypot(dx, dz), 0.05) << "frame " << f.at("frame");
    }
    EXPECT_GE(held, 295) << "fewer than 5 s of race were traced";
    EXPECT_GT(lastZ - start[2].get<double>(), 1.0) << "the push forward did not run the runner";
}

}  // namespace
