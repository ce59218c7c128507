#pragma once
// Records every input the engine's input step takes (a person's, the autopilot's or a script's)
// as an input script that replays it exactly, each event at the frame it was taken in:
// - a press that the on-screen joystick takes, and each drag that changes its deflection: a stick
//   event with the joystick's exact deflection after the event; the pointer's release: release;
// - any other press and its release: a tap at the release's canvas position, in the release's frame;
// - a key going down: key (keys the script form cannot name are left out); typed text: text;
// - a script's stick and release as they are.
// Window focus, resizes and quitting are not input a replay repeats.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "app/InputScript.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace eng {
class Engine;
class Joystick;
struct InputEvent;
}  // namespace eng

namespace app {

class InputRecorder {
public:
    /// Starts recording: the coming frame is the script's frame 0. `header` gives the seed, the
    /// scene and the frame time the script names.
    InputRecorder(eng::Engine& engine, InputScript header);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// What has been recorded so far.
    const InputScript& script() const { return script_; }
    /// Writes the script whole or not at all (the file keeps what it held); empty, or why not.
    std::string save(const std::string& file) const;

private:
    struct Pointer {
        eng::Ref<eng::Joystick> stick;  // the joystick this pointer holds
        eng::Vec2 last{0, 0};           // its last recorded deflection
        bool pressed = false;           // a press that was not the joystick's
    };
    void onEvent(const eng::InputEvent& e, int64_t frame);
    ScriptEvent& add(int64_t frame, ScriptEvent::Action action);

    eng::Engine& engine_;
    InputScript script_;
    int64_t startFrame_ = 0;
    std::unordered_map<int, Pointer> pointers_;
};

}  // namespace app
