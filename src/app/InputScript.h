#pragma once
// An input script: the one JSON form of hand-written and recorded input.
//
//   {"seed": 1, "scene": "2", "fixedDt": 0.0166666667, "events": [
//     {"frame": 0, "stick": [1, 0]},
//     {"t": 2.5, "release": true},
//     {"frame": 300, "tap": [360, 1100]},
//     {"frame": 320, "key": "Space"},
//     {"frame": 330, "text": "Ann"}
//   ]}
//
// seed, scene and fixedDt may be left out (the command line's apply). Each event has a frame
// (counted from 0 at the script's start) or a time t (game seconds since then) and one action:
// stick (hold the joystick at a deflection, x right and y up, each -1..1, until the next stick
// or release), release, tap (canvas pixels of the 720 x 1280 reference, y down), key (a key
// name: "Space", "Return", "Backspace", "Tab", "Escape", "Left", "Right", "Up", "Down", a letter
// or a digit) or text. Events play in file order, so no event may be due before the one ahead of
// it (a frame counted at the frame time); a key may be given once in an object, and every number
// is checked against its range.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace app {

/// A script that cannot be played; what() reads `file: event N: reason` (or `file: reason`).
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScriptEvent {
    enum class Action { Stick, Release, Tap, Key, Text };
    /// Due at a frame (true) or at a game time (false).
    bool atFrame = true;
    int64_t frame = 0;
    /// Game time in whole microseconds, as the clock counts.
    int64_t us = 0;
    Action action = Action::Release;
    /// Stick: the deflection; Tap: the canvas position.
    eng::Vec2 value{0, 0};
    eng::Key key = eng::Key::Unknown;
    std::string text;
};

class InputScript {
public:
    std::optional<uint32_t> seed;
    std::string scene;  // empty: not given
    std::optional<double> fixedDt;
    std::vector<ScriptEvent> events;

    /// Largest script file read; a larger one is refused before it is read.
    static constexpr size_t kMaxBytes = size_t{16} << 20;

    /// Parses script text; `file` names it in errors, `fixedDt` is the frame time it plays at
    /// when it names none (the order of frame and time events is checked at it). Throws ScriptError.
    static InputScript parse(const std::string& text, const std::string& file, double fixedDt = 1.0 / 60.0);
    /// Reads (a regular file of at most kMaxBytes) and parses a file. Throws ScriptError.
    static InputScript load(const std::string& file, double fixedDt = 1.0 / 60.0);
    /// The script as text, one event per line; floats are written so that they read back exactly.
    std::string write() const;

    /// A key's script name ("Space", "A", "7"), or "" for Unknown.
    static std::string keyName(eng::Key k);
    /// The key of a script name, or Unknown.
    static eng::Key keyByName(const std::string& name);

private:
    void readHeader(const nlohmann::json& j, const std::string& file);
    /// Events play in file order, each once it is due, so one due before the event ahead of it
    /// would wait for it: every event's time must be at least the one's before it, a frame's time
    /// being its time at full speed (frame x frameTime).
    void checkOrder(double frameTime, const std::string& file) const;
};

}  // namespace app
