#pragma once
// What the autopilot sees of the traffic: every active car (an object tagged "Car" whose parent is
// not one), where it is, how big it is and, from its positions in successive looks, how fast it
// drives; the route planner reads the cars whose velocity it has measured.
#include <cstdint>
#include <deque>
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
    /// Looks at the cars now; `gameTime` is the game clock (velocities are per game second).
    void observe(eng::Engine& engine, double gameTime);
    /// Forgets every car (a new scene).
    void clear() { cars_.clear(); }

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
    /// Cars move in physics steps, which do not fall on every frame; a velocity measured over a
    /// few steps is steady where one from two frames would swing between zero and double.
    static constexpr double kFirstWindow = 0.1;
    /// A car's speed along or across the road has changed when its speed over the last kRecent
    /// seconds parts from that of a stretch at least twice as long by more than this: along, by
    /// more than a physics step's travel makes over those times; across (where cars drive
    /// straight) by less.
    static constexpr double kRecent = 0.15;
    static constexpr float kTurnAlong = 2.0f;
    static constexpr float kTurnAcross = 0.25f;

    struct Sample {
        double time;
        eng::Vec3 position;
    };
    struct Car {
        eng::Vec3 position{0.0f};
        eng::Vec3 velocity{0.0f};
        eng::Vec3 extents{0.5f};
        Sample along{0, eng::Vec3(0.0f)};   // where its stretch of steady speed along x began
        Sample across{0, eng::Vec3(0.0f)};  // and the same across (z)
        bool moving = false;                // velocity measured at least once
        std::deque<Sample> recent;          // its looks of about the last kRecent seconds
        uint64_t look = 0;
        std::vector<const eng::Collider*> colliders;  // in its hierarchy, active or not
        uint64_t structure = 0;                       // the engine's structure stamp when they were found
    };
    std::unordered_map<uint64_t, Car> cars_;  // by instance id
    uint64_t look_ = 0;
};

}  // namespace app
