#pragma once
// Helpers for the game's tests: an engine wired like the program's (support/GameEngine.h) and a
// finger on the joystick.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiSystem.h"
#include "support/GameEngine.h"

namespace test {

/// A finger on a joystick: pressed at a screen point (the canvas centre by default), pushed sideways
/// by a fraction of the stick's radius.
class Stick {
public:
    explicit Stick(eng::Engine& e, eng::Vec2 centre = {360, 640}, float radius = 100)
        : ui_(e.subsystem<eng::UiSystem>()), centre_(centre), radius_(radius) {}
    /// Holds the stick at horizontal deflection h (-1..1); 0 lifts the finger.
    void set(float h) {
        const eng::Vec2 centre = centre_;
        if (h == 0) {
            if (held_) ui_.pointerUp(0, centre);
            held_ = false;
            return;
        }
        if (!held_) ui_.pointerDown(0, centre);
        held_ = true;
        ui_.pointerMove(0, centre + eng::Vec2(h * radius_, 0));
    }

private:
    eng::UiSystem& ui_;
    eng::Vec2 centre_;
    float radius_;
    bool held_ = false;
};

}  // namespace test
