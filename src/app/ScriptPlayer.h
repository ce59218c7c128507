#pragma once
// Plays an input script through the engine's injected input. Call start() before the frame the
// script's frame 0 is, then beforeFrame() before every frame: it injects the events due in that
// frame (a frame event at its frame, a time event in the first frame whose game time has reached
// it), in file order, so that the frame's input step takes them.
//
// A stick event holds the joystick (Input::injectStick) until the next stick or release event;
// the race end hides the joystick, which lets go of it, and a new scene starts with it released.
// A tap is a press and a release at one point of the canvas.
#include <cstddef>
#include <cstdint>

#include "app/InputScript.h"
#include "platform/core/Math.h"

namespace eng {
class Engine;
}

namespace app {

class ScriptPlayer {
public:
    ScriptPlayer(eng::Engine& engine, InputScript script);

    /// The coming frame is the script's frame 0 and its game time 0.
    void start();
    bool started() const { return started_; }
    /// Injects the events due in the coming frame; nothing before start().
    void beforeFrame();
    /// Every event has been injected.
    bool finished() const { return next_ >= script_.events.size(); }
    const InputScript& script() const { return script_; }

    /// A canvas position (720 x 1280 reference, y down) as a screen position, through the scale the
    /// canvases use for the screen size `screen`.
    static eng::Vec2 canvasToScreen(eng::Vec2 canvas, eng::Vec2 screen);
    /// The inverse of canvasToScreen.
    static eng::Vec2 screenToCanvas(eng::Vec2 position, eng::Vec2 screen);

private:
    bool due(const ScriptEvent& e) const;
    void play(const ScriptEvent& e);

    eng::Engine& engine_;
    InputScript script_;
    size_t next_ = 0;
    bool started_ = false;
    int64_t startFrame_ = 0;
    int64_t startUs_ = 0;
};

}  // namespace app
