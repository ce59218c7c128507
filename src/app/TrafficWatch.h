#pragma once
// What the autopilot sees of the traffic, as a player sees it: the cars that show in the main
// camera's picture (an object tagged "Car" whose parent is not one), where each is, how big it is
// and, from its positions in successive looks, how fast it drives; and the cars that the screen's
// warnings say are coming (TrafficWarning), known only by what a marker shows. A car out of the
// picture is forgotten; one that comes back into it is seen afresh.
//
// A car seen for too short a while to measure it, and a warned one, are taken to drive at a
// car's usual speed, in from the edge where they come in; a warned one is taken to be as long as
// the longest car, and longer by what its unknown speed may carry it.
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "camera/CarFootprints.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace eng {
class Engine;
}

namespace game {
class TrafficWarning;
}

namespace app {

class TrafficWatch {
public:
    /// A car's usual speed (units per game second) and the longest and widest car's half-size,
    /// as a player learns them after a few races.
    static constexpr float kUsualSpeed = 7.0f;
    static constexpr eng::Vec3 kLargestCar{1.15f, 0.6f, 0.5f};
    /// How much further along a warned car's lane it is taken to reach, either way: cars drive
    /// from 5.5 to 8.5 units/s, so over the few tenths of a second from the edge to the runner
    /// one parts from the usual speed's place by up to about this much. Over 40 seeds 0.5 met
    /// more cars (0.24 a race against 0.16 at levels 4-7) and 1.5 waited more at some levels and
    /// less at others.
    static constexpr float kUnknownSpeedRoom = 1.0f;

    /// Looks at the cars now; `gameTime` is the game clock (velocities are per game second).
    void observe(eng::Engine& engine, double gameTime);
    /// Forgets every car (a new scene).
    void clear();

    /// Cars seen in the picture in the last look.
    size_t size() const { return cars_.size(); }

    /// A car as last seen or as warned of: where it is, how fast it drives and its half-size.
    struct Seen {
        eng::Vec3 position;
        eng::Vec3 velocity;
        eng::Vec3 extents;
    };
    /// What the last look goes by: the cars in the picture, then the warned ones.
    const std::vector<Seen>& measured() const { return seen_; }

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
        eng::Vec3 velocity{0.0f};
        Sample along{0, eng::Vec3(0.0f)};   // where its stretch of steady speed along x began
        Sample across{0, eng::Vec3(0.0f)};  // and the same across (z)
        bool moving = false;                // velocity measured at least once
        float inward = 1;                   // the way along x from the picture's edge it came in by
        std::deque<Sample> recent;          // its looks of about the last kRecent seconds
        uint64_t look = 0;
    };
    /// The warnings of the running scene, looked for once per scene.
    game::TrafficWarning* warning(eng::Engine& engine);

    std::unordered_map<uint64_t, Car> cars_;  // by instance id
    std::vector<Seen> seen_;
    game::CarFootprints footprints_;
    eng::Ref<game::TrafficWarning> warning_;
    bool lookedForWarning_ = false;
    uint64_t look_ = 0;
};

}  // namespace app
