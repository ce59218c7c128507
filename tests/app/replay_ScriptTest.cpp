// Input scripts as a user hands them to `race --input`: what a bad one is told, and that the
// written form reads back to exactly the same events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "app/InputScript.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

namespace {

struct Logged {
    int code;
    std::string err;
};

Logged playLogged(const std::string& args, const std::string& dir) {
    const std::string errFile = dir + "/stderr.txt";
    const std::string cmd = RACE_BINARY " --headless --no-render --content-dir " + test::contentDir() + " --data-dir " +
                            dir + "/data " + args + " >/dev/null 2>" + errFile;
    const int code = test::runCommand(cmd).code;
    std::ifstream in(errFile);
    return {code, std::string(std::istreambuf_iterator<char>(in), {})};
}

uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

}  // namespace

TEST(InputScript, BadScriptsExitWithCode2NamingTheFileTheEventAndTheReason) {
    const std::string dir = test::makeTempDir("replay-script");
    const struct {
        const char* text;
        const char* says;  // after "race: FILE: "
    } rows[] = {
        {R"({"events": [)", "bad JSON: "},
        {R"([1, 2])", "not a JSON object"},
        {R"({"seed": -4, "events": []})", "\"seed\" is not a whole number from 0 to 4294967295"},
        {R"({"fixedDt": 0, "events": []})", "\"fixedDt\" is not a frame time"},
        {R"({"events": {}})", "\"events\" is not a list"},
        {R"({"sead": 1, "events": []})", "unknown field \"sead\""},
        {R"({"events": [{"frame": 0, "key": "Hyper"}]})", "event 0: unknown key \"Hyper\""},
        {R"({"events": [{"frame": 0, "key": 32}]})", "event 0: \"key\" is not a string"},
        {R"({"events": [{"frame": "3", "release": true}]})", "event 0: \"frame\" is not a whole number"},
        {R"({"events": [{"frame": -1, "release": true}]})", "event 0: a negative frame"},
        {R"({"events": [{"t": -0.5, "release": true}]})", "event 0: a negative time"},
        {R"({"events": [{"t": 2, "release": true}, {"t": 1.5, "release": true}]})",
         "event 1: time 1.5 s comes after 2 s"},
        {R"({"events": [{"frame": 5, "release": true}, {"t": 0, "release": true}, {"frame": 3, "release": true}]})",
         "event 2: frame 3 comes after frame 5"},
        {R"({"events": [{"release": true}]})", "event 0: no \"frame\" or \"t\""},
        {R"({"events": [{"frame": 1, "t": 1, "release": true}]})", "event 0: both \"frame\" and \"t\""},
        {R"({"events": [{"frame": 0}]})", "event 0: no action (stick, release, tap, key or text)"},
        {R"({"events": [{"frame": 0, "release": true, "text": "a"}]})", "event 0: more than one action"},
        {R"({"events": [{"frame": 0, "stick": [1.5, 0]}]})", "event 0: \"stick\" outside -1..1"},
        {R"({"events": [{"frame": 0, "stick": [1]}]})", "event 0: \"stick\" is not two numbers"},
        {R"({"events": [{"frame": 0, "tap": "here"}]})", "event 0: \"tap\" is not two numbers"},
        {R"({"events": [{"frame": 0, "tap": [-1, 10]}]})", "event 0: \"tap\" left of or above the canvas"},
        {R"({"events": [{"frame": 0, "release": false}]})", "event 0: \"release\" is not true"},
        {R"({"events": [{"frame": 0, "text": 5}]})", "event 0: \"text\" is not a string"},
        {R"({"events": [{"frame": 0, "release": true, "why": 1}]})", "event 0: unknown field \"why\""},
        {R"({"events": [{"frame": 0, "release": true}, 7]})", "event 1: not an object"},
    };
    const std::string file = dir + "/bad.json";
    for (const auto& r : rows) {
        std::ofstream(file, std::ios::trunc) << r.text;
        const Logged run = playLogged("--input " + file, dir);
        EXPECT_EQ(run.code, 2) << r.text << "\n" << run.err;
        EXPECT_NE(run.err.find("race: " + file + ": " + r.says), std::string::npos) << r.text << "\n" << run.err;
    }
    const Logged missing = playLogged("--input " + dir + "/none.json", dir);
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find(dir + "/none.json: cannot be read"), std::string::npos) << missing.err;
    std::filesystem::remove_all(dir);
}

TEST(InputScript, TheWrittenFormReadsBackToTheSameEventsBitForBit) {
    app::InputScript s;
    s.seed = 4000000000u;
    s.scene = "menu";
    s.fixedDt = 1.0 / 60.0;
    const float odd[] = {0.1f,
                         std::nextafter(1.0f, 0.0f),
                         -std::nextafter(1.0f, 0.0f),
                         1e-8f,
                         -0.0f,
                         0.70710677f,
                         std::numeric_limits<float>::denorm_min()};
    for (float f : odd) {
        auto& e = s.events.emplace_back();
        e.action = app::ScriptEvent::Action::Stick;
        e.value = {f, -f};
    }
    auto& tap = s.events.emplace_back();
    tap.action = app::ScriptEvent::Action::Tap;
    tap.frame = 7;
    tap.value = {1079.0f / 1.5f, 0.333333343f};
    auto& timed = s.events.emplace_back();
    timed.atFrame = false;
    timed.us = 2500001;
    timed.action = app::ScriptEvent::Action::Key;
    timed.key = eng::Key::Q;
    auto& text = s.events.emplace_back();
    text.atFrame = false;
    text.us = 2500001;
    text.action = app::ScriptEvent::Action::Text;
    text.text = "Ann \"quoted\"\n";

    const app::InputScript back = app::InputScript::parse(s.write(), "mem");
    EXPECT_EQ(back.seed, s.seed);
    EXPECT_EQ(back.scene, s.scene);
    EXPECT_EQ(back.fixedDt, s.fixedDt);
    ASSERT_EQ(back.events.size(), s.events.size());
    for (size_t i = 0; i < s.events.size(); ++i) {
        const auto &a = s.events[i], &b = back.events[i];
        EXPECT_EQ(a.atFrame, b.atFrame) << i;
        EXPECT_EQ(a.atFrame ? a.frame : a.us, b.atFrame ? b.frame : b.us) << i;
        EXPECT_EQ(a.action, b.action) << i;
        EXPECT_EQ(bits(a.value.x), bits(b.value.x)) << i;
        EXPECT_EQ(bits(a.value.y), bits(b.value.y)) << i;
        EXPECT_EQ(a.key, b.key) << i;
        EXPECT_EQ(a.text, b.text) << i;
    }
}
