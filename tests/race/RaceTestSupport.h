#pragma once
// Helpers for the game's tests: an engine wired like the program's (support/GameEngine.h) and a
// finger on the joystick.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiSystem.h"
#include "race/RaceCountdown.h"
#include "support/GameEngine.h"

namespace test {

/// Runs frames of the loaded race scene until its countdown says GO; the race runs from the next
/// frame on. Returns the frames run.
inline int runToGo(eng::Engine& e, double dt) {
    game::RaceCountdown* countdown = nullptr;
    for (eng::Component* c : e.components())
        if (auto* r = dynamic_cast<game::RaceCountdown*>(c)) countdown = r;
    if (!countdown) {
        ADD_FAILURE() << "the scene has no countdown";
        return 0;
    }
    int frames = 0;
    while (!countdown->started() && frames < 100000) {
        e.frame(dt);
        ++frames;
    }
    return frames;
}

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
