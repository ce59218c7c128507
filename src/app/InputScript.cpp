/*
 * Reads, checks and writes input scripts as JSON. load hands a file's text to parse, which checks
 * the syntax, takes the header fields, converts each event and last compares their times, since
 * that needs the script's own frame time. A failed check throws a ScriptError that names the file
 * and, for an event, its index. write goes the other way and prints numbers so that parse gets the
 * same values back; both directions share one key table.
 */
#include "app/InputScript.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/ScriptSyntax.h"
#include "platform/core/RegularFile.h"

namespace app {

namespace {

using Json = nlohmann::json;

struct Named {
    const char* name;
    eng::Key key;
};
// Keys whose script name is a word; letters and digits are worked out from their codes in keyName
// and keyByName.
constexpr Named kNamedKeys[] = {
    {"Space", eng::Key::Space}, {"Return", eng::Key::Return}, {"Backspace", eng::Key::Backspace},
    {"Tab", eng::Key::Tab},     {"Escape", eng::Key::Escape}, {"Left", eng::Key::Left},
    {"Right", eng::Key::Right}, {"Up", eng::Key::Up},         {"Down", eng::Key::Down},
};

// An event carries exactly one of these; event() counts them and also uses the list to spot
// unknown fields.
constexpr const char* kActions[] = {"stick", "release", "tap", "key", "text"};

// Fits int64_t and stays below 2^53, so checkOrder can turn a frame number into a double without
// rounding it.
constexpr uint64_t kMaxFrame = 1'000'000'000'000;
constexpr double kMaxTap = 65536;

/// Two numbers, each from lo to hi (checked before they become floats).
std::optional<eng::Vec2> pair(const Json& j, const std::string& name, double lo, double hi,
                              const std::function<ScriptError(const std::string&)>& fail) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        throw fail("\"" + name + "\" is not two numbers");
    const double x = j[0].get<double>(), y = j[1].get<double>();
    // Out of range gives an empty result instead of an error, so that the caller can name its own
    // limits. The negated form would refuse a NaN too, as it fails every comparison.
    if (!(x >= lo && x <= hi && y >= lo && y <= hi)) return std::nullopt;
    return eng::Vec2(static_cast<float>(x), static_cast<float>(y));
}

/// A float with enough digits that it reads back as the same float. Whole numbers get a ".0",
/// so that a JSON reader takes them as floats and keeps the sign of -0.
std::string exact(float f) {
    char buf[32];
    // 0.1f becomes "0.100000001". 1.0f prints as "1" and gets its ".0" below, while 1e10f prints
    // as "1e+10" and is left as it is.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    std::string s = buf;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// Converts one entry of the list: first when it is due, then that it has one action and no stray
// field, then the action's value. `where` opens each error, as in "run.json: event 3".
ScriptEvent event(const Json& j, const std::string& where) {
    const std::function<ScriptError(const std::string&)> fail = [&](const std::string& why) {
        return ScriptError(where + ": " + why);
    };
    if (!j.is_object()) throw fail("not an object");
    ScriptEvent e;
    const bool hasFrame = j.contains("frame"), hasTime = j.contains("t");
    // Equal flags mean that both fields are there or neither is; hasFrame then picks the message.
    if (hasFrame == hasTime) throw fail(hasFrame ? "both \"frame\" and \"t\"" : "no \"frame\" or \"t\"");
    if (hasFrame) {
        const Json& f = j["frame"];
        if (!f.is_number_integer()) throw fail("\"frame\" is not a whole number");
        // The JSON library stores a whole number without a minus sign as unsigned, so an integer
        // that is not unsigned was written with one.
        if (!f.is_number_unsigned()) throw fail("a negative frame");
        // Compared as uint64_t before the cast, so that a value beyond int64_t cannot turn
        // negative and get past the limit.
        if (f.get<uint64_t>() > kMaxFrame) throw fail("\"frame\" beyond frame 10^12");
        e.frame = static_cast<int64_t>(f.get<uint64_t>());
    } else {
        const Json& t = j["t"];
        if (!t.is_number() || !std::isfinite(t.get<double>())) throw fail("\"t\" is not a number");
        if (t.get<double>() < 0) throw fail("a negative time");
        if (t.get<double>() > 1e9) throw fail("a time beyond 1e9 seconds");
        e.atFrame = false;
        // 2.5 becomes 2500000. Rounding keeps a time whose double lies just below its decimal
        // value from losing a microsecond, and the limit of 1e9 seconds keeps the result within
        // 10^15.
        e.us = std::llround(t.get<double>() * 1e6);
    }
    int actions = 0;
    for (const char* a : kActions) actions += j.contains(a) ? 1 : 0;
    if (actions == 0) throw fail("no action (stick, release, tap, key or text)");
    if (actions > 1) throw fail("more than one action");
    // A stray field is refused, not ignored, so a slip of spelling shows. A misspelled action
    // standing alone has already failed above as no action.
    for (const auto& [k, v] : j.items()) {
        bool known = k == "frame" || k == "t";
        for (const char* a : kActions) known = known || k == a;
        if (!known) throw fail("unknown field \"" + k + "\"");
    }
    // Exactly one action is present from here on, so the order of the branches does not matter and
    // the last one can only be text.
    if (j.contains("stick")) {
        const auto v = pair(j["stick"], "stick", -1, 1, fail);
        if (!v) throw fail("\"stick\" outside -1..1");
        e.action = ScriptEvent::Action::Stick;
        e.value = *v;
    } else if (j.contains("release")) {
        // Only the literal true passes; false, 1 and "true" in quotes are refused.
        if (j["release"] != true) throw fail("\"release\" is not true");
        e.action = ScriptEvent::Action::Release;
    } else if (j.contains("tap")) {
        // A window wider than the canvas's shape puts real taps beyond its 720 x 1280.
        const auto v = pair(j["tap"], "tap", 0, kMaxTap, fail);
        if (!v) throw fail("\"tap\" outside 0..65536 (left of or above the canvas, or far beyond it)");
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

InputScript InputScript::parse(const std::string& text, const std::string& file, double fixedDt) {
    // The check gets the raw text because some things are lost in parsing: the JSON library keeps
    // a single entry for a key given twice in an object.
    ScriptSyntax::check(text, file);
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::exception& e) {
        throw ScriptError(file + ": bad JSON: " + e.what());
    }
    if (!j.is_object()) throw ScriptError(file + ": not a JSON object");
    InputScript s;
    s.readHeader(j, file);
    if (!j.contains("events")) throw ScriptError(file + ": no \"events\" list");
    if (!j["events"].is_array()) throw ScriptError(file + ": \"events\" is not a list");
    // The index in errors counts from 0, so "event 2" is the third in the list.
    for (size_t i = 0; i < j["events"].size(); ++i)
        s.events.push_back(event(j["events"][i], file + ": event " + std::to_string(i)));
    // The frame time can decide the outcome: frame 60 followed by t 1.5 is in order at 1/60 s (1
    // s, then 1.5 s) but not at 1/30 s (2 s, then 1.5 s).
    s.checkOrder(s.fixedDt.value_or(fixedDt), file);
    return s;
}

// Takes the fields beside the events. One that is left out stays unset, which lets parse fall back
// on its caller's frame time.
void InputScript::readHeader(const nlohmann::json& j, const std::string& file) {
    for (const auto& [k, v] : j.items())
        if (k != "seed" && k != "scene" && k != "fixedDt" && k != "events")
            throw ScriptError(file + ": unknown field \"" + k + "\"");
    if (j.contains("seed")) {
        const Json& v = j["seed"];
        // Read as 64 bits first, so that 4294967296 is refused and does not wrap to 0.
        if (!v.is_number_unsigned() || v.get<uint64_t>() > std::numeric_limits<uint32_t>::max())
            throw ScriptError(file + ": \"seed\" is not a whole number from 0 to 4294967295");
        seed = static_cast<uint32_t>(v.get<uint64_t>());
    }
    if (j.contains("scene")) {
        if (!j["scene"].is_string() || j["scene"].get<std::string>().empty())
            throw ScriptError(file + ": \"scene\" is not a scene name");
        scene = j["scene"].get<std::string>();
    }
    if (j.contains("fixedDt")) {
        const Json& v = j["fixedDt"];
        if (!v.is_number() || !(v.get<double>() >= 0.0001 && v.get<double>() <= 1.0))
            throw ScriptError(file + ": \"fixedDt\" is not a frame time from 0.0001 to 1 second");
        fixedDt = v.get<double>();
    }
}

void InputScript::checkOrder(double frameTime, const std::string& file) const {
    auto seconds = [&](const ScriptEvent& e) {
        return e.atFrame ? static_cast<double>(e.frame) * frameTime : static_cast<double>(e.us) / 1e6;
    };
    auto name = [&](const ScriptEvent& e, bool mixed) {
        char buf[96];
        if (!e.atFrame) std::snprintf(buf, sizeof buf, "time %g s", seconds(e));
        else if (mixed)
            std::snprintf(buf, sizeof buf, "frame %lld (%g s at full speed)", static_cast<long long>(e.frame),
                          seconds(e));
        else std::snprintf(buf, sizeof buf, "frame %lld", static_cast<long long>(e.frame));
        return std::string(buf);
    };
    // The event latest in time so far, not simply the one before. A step back within the slack
    // leaves it in place, so small steps back cannot add up. At 1/60 s, frame 2 is due at
    // 0.0333333 s; a following t of 0.033333 lies a third of a microsecond earlier and passes.
    const ScriptEvent* latest = nullptr;
    for (size_t i = 0; i < events.size(); ++i) {
        const ScriptEvent& e = events[i];
        // Half a microsecond of slack: a time written from a frame's may round just below it.
        if (latest && seconds(e) < seconds(*latest) - 5e-7) {
            // A frame and a time cannot be compared by eye, so only then does the message give the
            // frame's seconds as well.
            const bool mixed = e.atFrame != latest->atFrame;
            std::string after = name(*latest, mixed);
            if (!mixed && !e.atFrame) after.erase(0, 5);  // "time 1.5 s comes after 2 s"
            throw ScriptError(file + ": event " + std::to_string(i) + ": " + name(e, mixed) + " comes after " + after);
        }
        if (!latest || seconds(e) >= seconds(*latest)) latest = &e;
    }
}

InputScript InputScript::load(const std::string& file, double fixedDt) {
    std::optional<std::string> text;
    try {
        // Failure comes in two forms: an exception that carries its reason, and an empty result,
        // which is reported as a missing file.
        text = eng::readRegularFile(file, kMaxBytes);
    } catch (const std::exception& e) {
        throw ScriptError(file + ": cannot be read: " + e.what());
    }
    if (!text) throw ScriptError(file + ": cannot be read: no such file");
    return parse(*text, file, fixedDt);
}

std::string InputScript::write() const {
    std::string out = "{";
    auto field = [&out](const std::string& kv) {
        // Only the opening brace is there before the first field, so that one gets no comma.
        if (out.size() > 1) out += ", ";
        out += kv;
    };
    if (seed) field("\"seed\": " + std::to_string(*seed));
    if (!scene.empty()) field("\"scene\": " + Json(scene).dump());
    if (fixedDt) {
        char buf[40];
        // Seventeen significant digits bring any double back exactly.
        std::snprintf(buf, sizeof buf, "%.17g", *fixedDt);
        field(std::string("\"fixedDt\": ") + buf);
    }
    field("\"events\": [");
    for (size_t i = 0; i < events.size(); ++i) {
        const ScriptEvent& e = events[i];
        out += i ? ",\n  {" : "\n  {";
        if (e.atFrame) out += "\"frame\": " + std::to_string(e.frame);
        else {
            char buf[48];
            // Whole-number arithmetic keeps the microseconds exact, and the padding keeps their
            // leading zeros: 1000050 becomes 1.000050. It relies on a time that is not negative,
            // which event() ensures for parsed scripts.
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
            // dump adds the quotes and escapes, so a quote or line break in the text keeps the
            // JSON valid and the event on one line.
            case ScriptEvent::Action::Text: out += ", \"text\": " + Json(e.text).dump(); break;
        }
        out += "}";
    }
    out += events.empty() ? "]}\n" : "\n]}\n";
    return out;
}

std::string InputScript::keyName(eng::Key k) {
    for (const Named& n : kNamedKeys)
        if (n.key == k) return n.name;
    const auto c = static_cast<int32_t>(k);
    // A letter key has the code of its lowercase letter but is named in upper case: 97 gives "A".
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
    if (c >= '0' && c <= '9') return std::string(1, static_cast<char>(c));
    return "";
}

// Letters are taken in either case, so "a" and "A" give the same key, but the word names must
// match exactly: "space" gives Unknown.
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
