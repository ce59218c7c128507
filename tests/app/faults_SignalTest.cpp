// A run that a signal ends: SIGTERM, SIGINT and SIGHUP finish the frame, close every output and
// exit with 128 + the signal, saying so; SIGKILL, which nothing can see, still leaves every output
// whole: the trace has whole lines up to the kill (the last one's end may be missing), the
// recording is the one that was there.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string tracedRunFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// The trace's lines, each checked to be one whole JSON object of consecutive frames; a trace
/// closed by its run ends its last line too.
int wholeTraceLines(const std::string& path, bool closed) {
    const std::string text = tracedRunFile(path);
    if (closed) {
        EXPECT_TRUE(text.empty() || text.back() == '\n') << "the last line has no end";
    }
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line); ++n) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "line " << n << " is not whole: " << line.substr(0, 80);
        if (j.is_discarded()) return n;
        EXPECT_EQ(j.value("frame", -1), n);
    }
    return n;
}

/// Starts a headless run that traces and records, and lets it play until its trace has `lines`.
pid_t startTracedRun(const std::string& dir, const std::string& extra, int lines) {
    const pid_t pid =
        test::startCommand(RACE_BINARY " --content-dir " + test::contentDir() + " --headless --races 3 --data-dir " +
                           dir + "/data --trace " + dir + "/trace.jsonl --record " + dir + "/rec.json " + extra + " >" +
                           dir + "/out 2>" + dir + "/err");
    for (int i = 0; i < 3000; ++i) {
        std::ifstream in(dir + "/trace.jsonl");
        int n = 0;
        for (std::string l; std::getline(in, l);) ++n;
        if (n >= lines) break;
        ::usleep(5000);
    }
    return pid;
}

}  // namespace

TEST(Signals, AStopSignalFinishesTheFrameClosesEveryOutputAndExitsWith128PlusIt) {
    const struct {
        int signal;
        const char* name;
        const char* extra;
    } rows[] = {
        {SIGTERM, "SIGTERM", "--no-render"},
        {SIGINT, "SIGINT", "--no-render"},
        {SIGHUP, "SIGHUP", "--no-render"},
        // Drawing offscreen (a picture asked for late): the stop is still the program's own.
        {SIGTERM, "SIGTERM", "--screenshot late.png --at-frame 100000"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + r.extra);
        const std::string dir = test::makeTempDir("faults-signal");
        const pid_t pid = startTracedRun(dir, r.extra, 120);
        ASSERT_GT(pid, 0);
        ::kill(pid, r.signal);
        EXPECT_EQ(test::waitCommand(pid), 128 + r.signal);
        const std::string err = tracedRunFile(dir + "/err");
        EXPECT_NE(err.find(std::string("race: stopped by ") + r.name + " after "), std::string::npos) << err;
        const int frames = wholeTraceLines(dir + "/trace.jsonl", true);
        EXPECT_GE(frames, 120);
        // The recording is whole and ends where the run did.
        const app::InputScript rec = app::InputScript::load(dir + "/rec.json");
        ASSERT_FALSE(rec.events.empty());
        EXPECT_LT(rec.events.back().frame, frames);
        fs::remove_all(dir);
    }
}

TEST(Signals, AKilledRunLeavesWholeTraceLinesAndTheRecordingThatWasThere) {
    const std::string dir = test::makeTempDir("faults-signal");
    const std::string before = R"({"events": [{"frame": 0, "release": true}]})"
                               "\n";
    std::ofstream(dir + "/rec.json") << before;
    for (int lines : {1, 60, 300}) {
        SCOPED_TRACE(lines);
        const pid_t pid = startTracedRun(dir, "--no-render", lines);
        ASSERT_GT(pid, 0);
        ::kill(pid, SIGKILL);
        EXPECT_EQ(test::waitCommand(pid), 128 + SIGKILL);
        EXPECT_GE(wholeTraceLines(dir + "/trace.jsonl", false), lines);
        EXPECT_EQ(tracedRunFile(dir + "/rec.json"), before);
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
    fs::remove_all(dir);
}
