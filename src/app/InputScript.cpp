/*
 * Converts input scripts between JSON text and a list of ScriptEvent. load reads a file and hands
 * it to parse, which checks the top-level fields and passes each list element to event; the order
 * of events is checked in parse, since event sees one at a time. write produces the same form
 * again, choosing number formats that parse reads back to the same values. Both directions share
 * the key names through keyName and keyByName.
 */
#include "app/InputScript.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

namespace app {

namespace {

using Json = nlohmann::json;

struct Named {
    const char* name;
    eng::Key key;
};
// Used in both directions, so a key added here can be read and written at once. The names are
// matched with their exact case.
constexpr Named kNamedKeys[] = {
    {"Space", eng::Key::Space}, {"Return", eng::Key::Return}, {"Backspace", eng::Key::Backspace},
    {"Tab", eng::Key::Tab},     {"Escape", eng::Key::Escape}, {"Left", eng::Key::Left},
    {"Right", eng::Key::Right}, {"Up", eng::Key::Up},         {"Down", eng::Key::Down},
};

// Serves both to count an event's actions and to accept its field names. A new action also needs
// its own branch in event, where the last else takes whatever is left to be text.
constexpr const char* kActions[] = {"stick", "release", "tap", "key", "text"};

/// Two finite numbers.
std::optional<eng::Vec2> pair(const Json& j) {
    // The size is checked before the elements are touched, so a short list gives nullopt instead
    // of a bad index.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return std::nullopt;
    const double x = j[0].get<double>(), y = j[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return eng::Vec2(static_cast<float>(x), static_cast<float>(y));
}

/// A float with enough digits that it reads back as the same float. Whole numbers get a ".0",
/// so that a JSON reader takes them as floats and keeps the sign of -0.
std::string exact(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    std::string s = buf;
    // So 1 becomes "1.0" and -0 becomes "-0.0", while 0.5 and 1e+10 stay as they are.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// Checks one list element and builds its event. The due time comes first, then the action count
// and unknown fields, and last the action's own value; the first problem throws, with `where` in
// front of the reason.
ScriptEvent event(const Json& j, const std::string& where) {
    auto fail = [&](const std::string& why) -> ScriptError { return ScriptError(where + ": " + why); };
    if (!j.is_object()) throw fail("not an object");
    ScriptEvent e;
    const bool hasFrame = j.contains("frame"), hasTime = j.contains("t");
    // Equal flags mean that both fields are there or neither is; exactly one is allowed.
    if (hasFrame == hasTime) throw fail(hasFrame ? "both \"frame\" and \"t\"" : "no \"frame\" or \"t\"");
    if (hasFrame) {
        const Json& f = j["frame"];
        // The JSON type decides, not the value: 2.0 is stored as a float and refused.
        if (!f.is_number_integer()) throw fail("\"frame\" is not a whole number");
        if (f.get<int64_t>() < 0) throw fail("a negative frame");
        e.frame = f.get<int64_t>();
    } else {
        const Json& t = j["t"];
        if (!t.is_number() || !std::isfinite(t.get<double>())) throw fail("\"t\" is not a number");
        if (t.get<double>() < 0) throw fail("a negative time");
        // The limit keeps the microseconds at or below 1e15, well inside int64_t.
        if (t.get<double>() > 1e9) throw fail("a time beyond 1e9 seconds");
        e.atFrame = false;
        // Rounding, not cutting, absorbs the binary error of decimal times: 2.5 gives 2500000.
        e.us = std::llround(t.get<double>() * 1e6);
    }
    int actions = 0;
    for (const char* a : kActions) actions += j.contains(a) ? 1 : 0;
    if (actions == 0) throw fail("no action (stick, release, tap, key or text)");
    // Exactly one action is left after this, so the order of the branches below does not matter.
    if (actions > 1) throw fail("more than one action");
    // A misspelled field is an error and not silently ignored.
    for (const auto& [k, v] : j.items()) {
        bool known = k == "frame" || k == "t";
        for (const char* a : kActions) known = known || k == a;
        if (!known) throw fail("unknown field \"" + k + "\"");
    }
    if (j.contains("stick")) {
        const auto v = pair(j["stick"]);
        if (!v) throw fail("\"stick\" is not two numbers");
        // The test sees the value after rounding to float, so 1.00000001 becomes 1 and passes.
        if (std::abs(v->x) > 1 || std::abs(v->y) > 1) throw fail("\"stick\" outside -1..1");
        e.action = ScriptEvent::Action::Stick;
        e.value = *v;
    } else if (j.contains("release")) {
        if (j["release"] != true) throw fail("\"release\" is not true");
        e.action = ScriptEvent::Action::Release;
    } else if (j.contains("tap")) {
        const auto v = pair(j["tap"]);
        if (!v) throw fail("\"tap\" is not two numbers");
        if (v->x < 0 || v->y < 0) throw fail("\"tap\" left of or above the canvas");
        e.action = ScriptEvent::Action::Tap;
        e.value = *v;
    } else if (j.contains("key")) {
        if (!j["key"].is_string()) throw fail("\"key\" is not a string");
        e.key = InputScript::keyByName(j["key"].get<std::string>());
        if (e.key == eng::Key::Unknown) throw fail("unknown key \"" + j["key"].get<std::string>() + "\"");
        e.action = ScriptEvent::Action::Key;
    } else {
        if (!j["text"].is_string()) throw fail("\"text\" is not a string");
        e.action = ScriptEvent::Action::Text;
        e.text = j["text"].get<std::string>();
    }
    return e;
}

}  // namespace

// Either returns a fully checked script or throws at the first problem; a partly read script never
// gets out.
InputScript InputScript::parse(const std::string& text, const std::string& file) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw ScriptError(file + ": bad JSON: " + e.what());
    }
    if (!j.is_object()) throw ScriptError(file + ": not a JSON object");
    InputScript s;
    for (const auto& [k, v] : j.items())
        if (k != "seed" && k != "scene" && k != "fixedDt" && k != "events")
            throw ScriptError(file + ": unknown field \"" + k + "\"");
    if (j.contains("seed")) {
        const Json& v = j["seed"];
        // The parser keeps -1 as signed and 1.0 as a float, so both fail here. The range test on
        // 64 bits must come before the cast, which would turn 4294967296 into 0.
        if (!v.is_number_unsigned() || v.get<uint64_t>() > std::numeric_limits<uint32_t>::max())
            throw ScriptError(file + ": \"seed\" is not a whole number from 0 to 4294967295");
        s.seed = static_cast<uint32_t>(v.get<uint64_t>());
    }
    if (j.contains("scene")) {
        if (!j["scene"].is_string() || j["scene"].get<std::string>().empty())
            throw ScriptError(file + ": \"scene\" is not a scene name");
        s.scene = j["scene"].get<std::string>();
    }
    if (j.contains("fixedDt")) {
        const Json& v = j["fixedDt"];
        if (!v.is_number() || !(v.get<double>() >= 0.0001 && v.get<double>() <= 1.0))
            throw ScriptError(file + ": \"fixedDt\" is not a frame time from 0.0001 to 1 second");
        s.fixedDt = v.get<double>();
    }
    // The list itself is required, but it may be empty.
    if (!j.contains("events")) throw ScriptError(file + ": no \"events\" list");
    if (!j["events"].is_array()) throw ScriptError(file + ": \"events\" is not a list");
    // Frames and times are tracked apart, so an event is compared only with earlier ones of its
    // own kind: frame 300, t 2.5, frame 310 passes, while frame 300, t 2.5, frame 299 does not.
    // Equal values are allowed, and -1 lets the first event be at 0.
    int64_t lastFrame = -1, lastUs = -1;
    for (size_t i = 0; i < j["events"].size(); ++i) {
        const std::string where = file + ": event " + std::to_string(i);
        ScriptEvent e = event(j["events"][i], where);
        if (e.atFrame && e.frame < lastFrame)
            throw ScriptError(where + ": frame " + std::to_string(e.frame) + " comes after frame " +
                              std::to_string(lastFrame));
        if (!e.atFrame && e.us < lastUs) {
            char why[96];
            std::snprintf(why, sizeof why, ": time %g s comes after %g s", static_cast<double>(e.us) / 1e6,
                          static_cast<double>(lastUs) / 1e6);
            throw ScriptError(where + why);
        }
        (e.atFrame ? lastFrame : lastUs) = e.atFrame ? e.frame : e.us;
        s.events.push_back(std::move(e));
    }
    return s;
}

InputScript InputScript::load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScriptError(file + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), file);
}

// Builds the text by hand, because the number formats and the one-event-per-line layout matter;
// strings still go through the JSON library for quoting and escaping.
std::string InputScript::write() const {
    std::string out = "{";
    auto field = [&out](const std::string& kv) {
        // Past the opening brace something has already been written, so a comma is due.
        if (out.size() > 1) out += ", ";
        out += kv;
    };
    if (seed) field("\"seed\": " + std::to_string(*seed));
    if (!scene.empty()) field("\"scene\": " + Json(scene).dump());
    if (fixedDt) {
        char buf[40];
        // 17 significant digits are enough for any double to read back unchanged.
        std::snprintf(buf, sizeof buf, "%.17g", *fixedDt);
        field(std::string("\"fixedDt\": ") + buf);
    }
    // Opens the list only; the loop and the closing text after it complete the field, so no other
    // field may follow.
    field("\"events\": [");
    for (size_t i = 0; i < events.size(); ++i) {
        const ScriptEvent& e = events[i];
        out += i ? ",\n  {" : "\n  {";
        if (e.atFrame) out += "\"frame\": " + std::to_string(e.frame);
        else {
            char buf[48];
            // Whole-number arithmetic avoids rounding, and the padding keeps leading zeros:
            // 1000050 is written as 1.000050. This needs us to be non-negative, as parse ensures.
            std::snprintf(buf, sizeof buf, "\"t\": %lld.%06lld", static_cast<long long>(e.us / 1000000),
                          static_cast<long long>(e.us % 1000000));
            out += buf;
        }
        switch (e.action) {
            case ScriptEvent::Action::Stick:
                out += ", \"stick\": [" + exact(e.value.x) + ", " + exact(e.value.y) + "]";
                break;
            case ScriptEvent::Action::Release: out += ", \"release\": true"; break;
            case ScriptEvent::Action::Tap:
                out += ", \"tap\": [" + exact(e.value.x) + ", " + exact(e.value.y) + "]";
                break;
            case ScriptEvent::Action::Key: out += ", \"key\": " + Json(keyName(e.key)).dump(); break;
            case ScriptEvent::Action::Text: out += ", \"text\": " + Json(e.text).dump(); break;
        }
        out += "}";
    }
    // An empty script ends up as {"events": []} on one line.
    out += events.empty() ? "]}\n" : "\n]}\n";
    return out;
}

std::string InputScript::keyName(eng::Key k) {
    for (const Named& n : kNamedKeys)
        if (n.key == k) return n.name;
    const auto c = static_cast<int32_t>(k);
    // The key codes of letters are the lower-case characters, but the script form shows capitals:
    // 'a' gives "A".
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
    if (c >= '0' && c <= '9') return std::string(1, static_cast<char>(c));
    return "";
}

// The reverse of keyName, but more lenient: "a" and "A" give the same key, which keyName writes
// back as "A".
eng::Key InputScript::keyByName(const std::string& name) {
    for (const Named& n : kNamedKeys)
        if (name == n.name) return n.key;
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'A' && c <= 'Z') return static_cast<eng::Key>(c - 'A' + 'a');
        if (c >= 'a' && c <= 'z') return static_cast<eng::Key>(c);
        if (c >= '0' && c <= '9') return static_cast<eng::Key>(c);
    }
    return eng::Key::Unknown;
}

}  // namespace app
