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

    /// A car as last seen: where it is, how fast it drives and its half-size.
    struct Seen {
        eng::Vec3 position;
        eng::Vec3 velocity;
        eng::Vec3 extents;
    };
    /// The cars of the last look whose velocity is measured.
    std::vector<Seen> measured() const;

private:
    /// The same for a runner that moves at `velocity` from `runner` between the game times `from`
    /// and `to` from now.
    double conflictBetween(eng::Vec3 runner, eng::Vec3 velocity, double from, double to, eng::Vec2 margin) const;

    /// Cars move in physics steps, which do not fall on every frame; a velocity measured over a
    /// few steps is steady where one from two frames would swing between zero and double.
    static constexpr double kFirstWindow = 0.1;
    /// How far a car may stray from the line of its measured velocity before it counts as having
    /// changed course: along the road a physics step's travel, across it much less (cars drive
    /// straight there).
    static constexpr float kDriftAlong = 0.3f;
    static constexpr float kDriftAcross = 0.05f;

    struct Car {
        eng::Vec3 position{0.0f};
        eng::Vec3 velocity{0.0f};
        eng::Vec3 extents{0.5f};
        eng::Vec3 since{0.0f};  // where it was when its current stretch began
        double sinceTime = 0;
        double lastTime = 0;           // game time of `position`
        bool moving = false;           // velocity measured at least once
        bool stretchMeasured = false;  // measured over the current stretch
        uint64_t look = 0;
        std::vector<const eng::Collider*> colliders;  // in its hierarchy, active or not
        uint64_t structure = 0;                       // the engine's structure stamp when they were found
    };
    std::unordered_map<uint64_t, Car> cars_;  // by instance id
    uint64_t look_ = 0;
};

}  // namespace app
