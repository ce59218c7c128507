#pragma once
// What the autopilot sees of the traffic: every active car (an object tagged "Car" whose parent is
// not one), where it is, how big it is and, from its positions in successive looks, how fast it
// drives. It answers when a runner on a straight path would first share the ground with a car.
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace eng {
class Collider;
class Engine;
}  // namespace eng

namespace app {

class TrafficWatch {
public:
    /// No conflict within the horizon.
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    /// Looks at the cars now; `gameTime` is the game clock (velocities are per game second).
    void observe(eng::Engine& engine, double gameTime);
    /// Forgets every car (a new scene).
    void clear() { cars_.clear(); }

    /// Earliest game time from now, within `horizon`, at which a runner starting at `runner` and
    /// moving at `velocity` comes within `margin` (x and z, beyond the car's half-size) of a car
    /// driving on at its measured velocity; kNever when none does. Cars not yet measured do not count.
    /// With `stopAt` below the horizon the runner stands from that moment on.
    double firstConflict(eng::Vec3 runner, eng::Vec3 velocity, double horizon, eng::Vec2 margin,
                         double stopAt = kNever) const;

    /// Cars seen in the last look.
    size_t size() const { return cars_.size(); }

private:
    /// The same for a runner that moves at `velocity` from `runner` between the game times `from`
    /// and `to` from now.
    double conflictBetween(eng::Vec3 runner, eng::Vec3 velocity, double from, double to, eng::Vec2 margin) const;

    /// Cars move in physics steps, which do not fall on every frame; a velocity measured over a
    /// few steps is steady where one from two frames would swing between zero and double.
    static constexpr double kFirstWindow = 0.1;
    static constexpr double kWindow = 0.25;

    struct Car {
        eng::Vec3 position{0.0f};
        eng::Vec3 velocity{0.0f};
        eng::Vec3 extents{0.5f};
        eng::Vec3 since{0.0f};  // where it was at the start of the measuring window
        double sinceTime = 0;
        bool moving = false;  // velocity measured at least once
        uint64_t look = 0;
        std::vector<const eng::Collider*> colliders;  // in its hierarchy, active or not
        uint64_t structure = 0;                       // the engine's structure stamp when they were found
    };
    std::unordered_map<uint64_t, Car> cars_;  // by instance id
    uint64_t look_ = 0;
};

}  // namespace app
