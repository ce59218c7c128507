#pragma once
// What the autopilot sees of the traffic: every active car (an object tagged "Car" whose parent is
// not one), where it is, how big it is and, from its positions in successive looks, how fast it
// drives. It answers when a runner on a straight path would first share the ground with a car.
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "platform/core/Math.h"

namespace eng {
class Engine;
}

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
    /// driving on at its measured velocity; kNever when none does. Cars seen only once do not count.
    double firstConflict(eng::Vec3 runner, eng::Vec3 velocity, double horizon, eng::Vec2 margin) const;

    /// Cars seen in the last look.
    size_t size() const { return cars_.size(); }

private:
    struct Car {
        eng::Vec3 position{0.0f};
        eng::Vec3 velocity{0.0f};
        eng::Vec3 extents{0.5f};
        double seenAt = 0;
        bool moving = false;  // velocity measured from two looks
        uint64_t look = 0;
    };
    std::unordered_map<uint64_t, Car> cars_;  // by instance id
    uint64_t look_ = 0;
};

}  // namespace app
