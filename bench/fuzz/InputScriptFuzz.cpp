// libFuzzer target for input scripts (`race --input`). Each input is one script file's text: it
// is parsed as the program parses it; one that parses must come back the same from its written
// form (what --record writes), with every value inside its range. A bad script is the expected
// outcome; a crash, a hang, a sanitizer report, a leak, a script the program cannot read back or
// a value out of range is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/InputScript.h"

namespace {

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "input script finding: %s\n", what);
    std::abort();
}

void checkRanges(const app::InputScript& s) {
    for (const app::ScriptEvent& e : s.events) {
        if (e.frame < 0 || e.us < 0) finding("a negative frame or time");
        if (e.action == app::ScriptEvent::Action::Stick && !(std::fabs(e.value.x) <= 1 && std::fabs(e.value.y) <= 1))
            finding("a stick outside -1..1");
        if (e.action == app::ScriptEvent::Action::Tap && !(e.value.x >= 0 && e.value.y >= 0))
            finding("a tap outside the canvas");
    }
    if (s.fixedDt && !(*s.fixedDt >= 0.0001 && *s.fixedDt <= 1)) finding("a frame time outside 0.0001..1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    app::InputScript s;
    try {
        s = app::InputScript::parse(text, "fuzz");
    } catch (const app::ScriptError&) {
        return 0;  // a bad script, said so
    }
    checkRanges(s);
    app::InputScript back;
    try {
        back = app::InputScript::parse(s.write(), "written");
    } catch (const app::ScriptError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        finding("the written form of a script does not read back");
    }
    if (back.seed != s.seed || back.scene != s.scene || back.fixedDt != s.fixedDt ||
        back.events.size() != s.events.size())
        finding("the written form reads back to another script");
    for (size_t i = 0; i < s.events.size(); ++i) {
        const app::ScriptEvent &a = s.events[i], &b = back.events[i];
        if (a.atFrame != b.atFrame || a.frame != b.frame || a.us != b.us || a.action != b.action || a.key != b.key ||
            a.text != b.text || std::signbit(a.value.x) != std::signbit(b.value.x) || a.value.x != b.value.x ||
            a.value.y != b.value.y)
            finding("an event reads back otherwise");
    }
    return 0;
}
