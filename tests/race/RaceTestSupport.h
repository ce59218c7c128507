#pragma once
// Helpers for the game's tests: an engine wired like the program's (every library registered,
// every subsystem installed, headless and drawing nothing, a fresh settings store), and a finger
// on the joystick.
#include <gtest/gtest.h>

#include <memory>

#include "app/Options.h"
#include "app/Registration.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiSystem.h"
#include "support/TestSupport.h"

namespace test {

/// A program-like engine over a content folder; the store lives in a new temporary folder.
inline std::unique_ptr<eng::Engine> makeGameEngine(const std::string& dir, uint32_t seed = 1) {
    auto e = makeEngine(dir, seed);
    app::Options o;
    o.headless = true;
    o.noRender = true;
    o.dataDir = makeTempDir("race-test-store");
    app::registerAllTypes(e->types());
    app::installSubsystems(*e, o);
    return e;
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
