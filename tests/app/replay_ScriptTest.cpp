// Input scripts as a user hands them to `race --input`: what a bad one is told, and that the
// written form reads back to exactly the same events.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// The first test hands script files to the real program in a child process, and this pair carries
// back the two things it judges: the exit code and everything written to stderr. The second test
// starts no process. It fills a script in memory, passes the text from write() straight to
// parse(), and compares the events field by field, with floats compared by their bits.
struct Logged {
    int code;
    std::string err;
};

// The redirections need a shell, and `args` and `dir` are pasted into its command line unquoted,
// so neither may hold a path with spaces. Stdout is thrown away. Stderr goes to one file in `dir`,
// which each call truncates, so a run's messages never mix with those of the run before. `dir`
// must already exist.
Logged playLogged(const std::string& args, const std::string& dir) {
    const std::string errFile = dir + "/stderr.txt";
    const std::string cmd = RACE_BINARY " --headless --no-render --content-dir " + test::contentDir() + " --data-dir " +
                            dir + "/data " + args + " >/dev/null 2>" + errFile;
    const int code = test::runCommand(cmd).code;
    // Read only after the command has returned, when the program has written all it will.
    std::ifstream in(errFile);
    return {code, std::string(std::istreambuf_iterator<char>(in), {})};
}

// Equality on floats cannot tell -0.0f from 0.0f, so a lost sign would pass unnoticed. The bit
// patterns differ, and memcpy reads them without breaking the aliasing rules.
uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

}  // namespace

TEST(InputScript, BadScriptsExitWithCode2NamingTheFileTheEventAndTheReason) {
    const std::string dir = test::makeTempDir("replay-script");
    // Frames and times are ordered on one scale, the script's frame time. With no "fixedDt", frame
    // 3 is 3/60 = 0.05 s and so falls before a time of 1 s; at 0.125, frame 30 is 3.75 s and falls
    // before 4 s. The large numbers sit on either side of a limit: 1.8e308 overflows a double and
    // gets the parser's message, while 1.7e308 still fits and must be caught by the field's own
    // range.
    const struct {
        const char* text;
        // Looked for as a substring, so a row may stop early, as the first does before the JSON
        // parser's own wording.
        const char* says;  // after "race: FILE: "
    } rows[] = {
        {R"({"events": [)", "\"events\": bad JSON: "},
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
        {R"({"events": [{"frame": 5, "release": true}, {"t": 1, "release": true}, {"frame": 3, "release": true}]})",
         "event 2: frame 3 (0.05 s at full speed) comes after time 1 s"},
        {R"({"events": [{"frame": 5, "release": true}, {"frame": 3, "release": true}]})",
         "event 1: frame 3 comes after frame 5"},
        // A time due before a frame ahead of it, and a frame before a time ahead of it.
        {R"({"events": [{"frame": 600, "release": true}, {"t": 1, "release": true}]})",
         "event 1: time 1 s comes after frame 600 (10 s at full speed)"},
        {R"({"fixedDt": 0.125, "events": [{"t": 4, "release": true}, {"frame": 30, "release": true}]})",
         "event 1: frame 30 (3.75 s at full speed) comes after time 4 s"},
        // Numbers past what a double holds, or past the field's range, named where they are.
        {R"({"events": [{"frame": 1e400, "release": true}]})",
         "event 0: \"frame\": bad JSON: number overflow parsing '1e400'"},
        {R"({"events": [{"frame": 0, "stick": [0, 1e309]}]})",
         "event 0: \"stick\": bad JSON: number overflow parsing '1e309'"},
        {R"({"fixedDt": 1e400, "events": []})", "\"fixedDt\": bad JSON: number overflow parsing '1e400'"},
        {R"({"seed": 1e400, "events": []})", "\"seed\": bad JSON: number overflow parsing '1e400'"},
        {R"({"events": [{"t": 1.8e308, "release": true}]})",
         "event 0: \"t\": bad JSON: number overflow parsing '1.8e308'"},
        {R"({"events": [{"t": 1.7e308, "release": true}]})", "event 0: a time beyond 1e9 seconds"},
        {R"({"events": [{"frame": 0, "stick": [1.7e308, 0]}]})", "event 0: \"stick\" outside -1..1"},
        {R"({"fixedDt": 1.7e308, "events": []})", "\"fixedDt\" is not a frame time"},
        {R"({"events": [{"frame": 1.7e308, "release": true}]})", "event 0: \"frame\" is not a whole number"},
        {R"({"events": [{"frame": 18446744073709551615, "release": true}]})", "event 0: \"frame\" beyond frame 10^12"},
        {R"({"events": [{"frame": 0, "tap": [1e30, 5]}]})", "event 0: \"tap\" outside 0..65536"},
        // A key given twice, anywhere.
        {R"({"events": [{"frame": 0, "frame": 9, "release": true}]})",
         "event 0: \"frame\": the key \"frame\" is given twice"},
        {R"({"events": [], "seed": 1, "events": [{"frame": 0, "release": true}]})",
         "\"events\": the key \"events\" is given twice"},
        {R"({"events": [{"frame": 0, "release": true}, [[[[0]]]]]})", "event 1: nested deeper than a script is"},
        {R"({"events": [{"release": true}]})", "event 0: no \"frame\" or \"t\""},
        {R"({"events": [{"frame": 1, "t": 1, "release": true}]})", "event 0: both \"frame\" and \"t\""},
        {R"({"events": [{"frame": 0}]})", "event 0: no action (stick, release, tap, key or text)"},
        {R"({"events": [{"frame": 0, "release": true, "text": "a"}]})", "event 0: more than one action"},
        {R"({"events": [{"frame": 0, "stick": [1.5, 0]}]})", "event 0: \"stick\" outside -1..1"},
        {R"({"events": [{"frame": 0, "stick": [1]}]})", "event 0: \"stick\" is not two numbers"},
        {R"({"events": [{"frame": 0, "tap": "here"}]})", "event 0: \"tap\" is not two numbers"},
        {R"({"events": [{"frame": 0, "tap": [-1, 10]}]})",
         "event 0: \"tap\" outside 0..65536 (left of or above the canvas, or far beyond it)"},
        {R"({"events": [{"frame": 0, "release": false}]})", "event 0: \"release\" is not true"},
        {R"({"events": [{"frame": 0, "text": 5}]})", "event 0: \"text\" is not a string"},
        {R"({"events": [{"frame": 0, "release": true, "why": 1}]})", "event 0: unknown field \"why\""},
        {R"({"events": [{"frame": 0, "release": true}, 7]})", "event 1: not an object"},
    };
    const std::string file = dir + "/bad.json";
    for (const auto& r : rows) {
        // The stream is a temporary, so the text is flushed and the file closed at the end of this
        // statement, before the program opens it. Truncating keeps the tail of a longer earlier
        // row out of a shorter one.
        std::ofstream(file, std::ios::trunc) << r.text;
        const Logged run = playLogged("--input " + file, dir);
        EXPECT_EQ(run.code, 2) << r.text << "\n" << run.err;
        EXPECT_NE(run.err.find("race: " + file + ": " + r.says), std::string::npos) << r.text << "\n" << run.err;
    }
    // Files that are not scripts: refused before a byte is read, so none blocks or reads forever.
    ASSERT_EQ(::mkfifo((dir + "/fifo.json").c_str(), 0600), 0);
    std::filesystem::create_directory(dir + "/folder.json");
    std::ofstream(dir + "/big.json").close();
    // Grows the empty file created above to one byte past the limit, the smallest size that must
    // be refused, without writing 16 MB from here.
    std::filesystem::resize_file(dir + "/big.json", app::InputScript::kMaxBytes + 1);
    // Opening a FIFO for reading waits for a writer, and none ever comes here; /dev/zero never
    // reaches an end. Both show that the kind of file is checked first, as a run without that
    // check would hang.
    const struct {
        std::string file;
        const char* says;
    } files[] = {
        {dir + "/none.json", "cannot be read: no such file"},
        {"/dev/zero", "cannot be read: not a regular file"},
        {dir + "/fifo.json", "cannot be read: not a regular file"},
        {dir + "/folder.json", "cannot be read: not a regular file"},
        {dir + "/big.json", "cannot be read: larger than the limit of 16 MB"},
    };
    for (const auto& f : files) {
        const Logged run = playLogged("--input " + f.file, dir);
        EXPECT_EQ(run.code, 2) << f.file;
        EXPECT_NE(run.err.find("race: " + f.file + ": " + f.says), std::string::npos) << run.err;
    }
    std::filesystem::remove_all(dir);
}

TEST(InputScript, TheWrittenFormReadsBackToTheSameEventsBitForBit) {
    app::InputScript s;
    // Above 2147483647 but within the 32-bit unsigned range, so a seed that passed through a
    // signed int would come back changed.
    s.seed = 4000000000u;
    s.scene = "menu";
    // 1/60 has no exact decimal form and is compared with ==, so the text must carry enough digits
    // to restore the same double.
    s.fixedDt = 1.0 / 60.0;
    // Values that careless formatting would alter: the neighbours of 1 and -1 round to the whole
    // number when digits are cut, -0.0f can lose its sign, and the smallest denormal can collapse
    // to zero. All lie within the stick's range of -1..1.
    const float odd[] = {0.1f,
                         std::nextafter(1.0f, 0.0f),
                         -std::nextafter(1.0f, 0.0f),
                         1e-8f,
                         -0.0f,
                         0.70710677f,
                         std::numeric_limits<float>::denorm_min()};
    for (float f : odd) {
        // Each event is filled in before the next is added, since growing the list may invalidate
        // the reference.
        auto& e = s.events.emplace_back();
        e.action = app::ScriptEvent::Action::Stick;
        // Puts both signs of each value through the round trip, one on each axis.
        e.value = {f, -f};
    }
    auto& tap = s.events.emplace_back();
    tap.action = app::ScriptEvent::Action::Tap;
    tap.frame = 7;
    tap.value = {1079.0f / 1.5f, 0.333333343f};
    auto& timed = s.events.emplace_back();
    timed.atFrame = false;
    // Takes seven digits, so a writer that kept six would lose the final 1.
    timed.us = 2500001;
    timed.action = app::ScriptEvent::Action::Key;
    timed.key = eng::Key::Q;
    auto& text = s.events.emplace_back();
    text.atFrame = false;
    // The same value as the key event before it: a tie is no step backwards, so the script must
    // parse and keep the two in this order.
    text.us = 2500001;
    text.action = app::ScriptEvent::Action::Text;
    // The quotes and the newline must be escaped in the written JSON and restored by the parser.
    text.text = "Ann \"quoted\"\n";

    const app::InputScript back = app::InputScript::parse(s.write(), "mem");
    EXPECT_EQ(back.seed, s.seed);
    EXPECT_EQ(back.scene, s.scene);
    EXPECT_EQ(back.fixedDt, s.fixedDt);
    // Stops the test on a mismatch, because the loop indexes both lists by the length of the
    // first.
    ASSERT_EQ(back.events.size(), s.events.size());
    for (size_t i = 0; i < s.events.size(); ++i) {
        const auto &a = s.events[i], &b = back.events[i];
        EXPECT_EQ(a.atFrame, b.atFrame) << i;
        // Compares just the position that `atFrame` selects; the line above reports a difference
        // in the kind of position itself.
        EXPECT_EQ(a.atFrame ? a.frame : a.us, b.atFrame ? b.frame : b.us) << i;
        EXPECT_EQ(a.action, b.action) << i;
        EXPECT_EQ(bits(a.value.x), bits(b.value.x)) << i;
        EXPECT_EQ(bits(a.value.y), bits(b.value.y)) << i;
        // Key and text are checked on every event, so one that sets neither must come back with
        // the defaults.
        EXPECT_EQ(a.key, b.key) << i;
        EXPECT_EQ(a.text, b.text) << i;
    }
}
