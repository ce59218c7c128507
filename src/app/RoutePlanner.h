#pragma once
// Plans a runner's way through the traffic the way a careful person reads the road. Over the next
// few seconds, in steps of a tenth of a second, the runner either stands or runs ahead with the
// stick pushed straight, a little or far to one side; the planner looks for the sequence of steps
// that gets furthest towards the finish without coming near a car (each car drives on at its
// measured velocity), and of those the one that gets ahead soonest. The caller follows the first
// step and plans again a step later, so a plan never has to be right beyond its first moments.
//
// When no sequence keeps its room around the cars, it plans again keeping only a little, and when
// none stays clear even so, it picks the one that meets a car latest.
#include <optional>
#include <vector>

#include "app/TrafficWatch.h"
#include "platform/core/Math.h"

namespace game {
class CourseBounds;
}

namespace app {

class RoutePlanner {
public:
    /// Length of one step of a plan, in game seconds.
    static constexpr double kStep = 0.1;

    struct Runner {
        eng::Vec3 position{0.0f};
        float runSpeed = 1;                          // forward speed while running, units per second
        float sideSpeed = 0;                         // sideways speed at full deflection (0: it cannot step aside)
        const game::CourseBounds* bounds = nullptr;  // where the course lets it go (nullptr: anywhere)
        bool moving = false;                         // it is running now
    };

    /// `horizon` in game seconds; `sidestep` is the smaller sideways deflection tried (the larger is
    /// twice it); `margin` is the room kept around a car beyond its half-size, along x and z.
    RoutePlanner(double horizon, float sidestep, eng::Vec2 margin);

    /// The stick's sideways part for the coming step (0: straight ahead), or nothing to stand.
    std::optional<float> next(const TrafficWatch& traffic, const Runner& runner);

    int steps() const { return steps_; }

private:
    size_t cell(int t, int k, int j) const {
        return (static_cast<size_t>(t) * static_cast<size_t>(rows_) + static_cast<size_t>(k)) *
                   static_cast<size_t>(columns_) +
               static_cast<size_t>(j);
    }
    size_t state(int t, int k, int j, int moving) const {
        return ((static_cast<size_t>(t) * 2 + static_cast<size_t>(moving)) * static_cast<size_t>(rows_) +
                static_cast<size_t>(k)) *
                   static_cast<size_t>(columns_) +
               static_cast<size_t>(j);
    }
    /// Whether running straight on for the whole plan keeps clear of every car and side with room
    /// to spare (then it is the best plan).
    bool straightIsClear(const TrafficWatch& traffic, const Runner& runner) const;
    /// One plan keeping `margin` around every car.
    std::optional<float> plan(const TrafficWatch& traffic, const Runner& runner, eng::Vec2 margin);
    void markCars(const TrafficWatch& traffic, const Runner& runner, float dx, eng::Vec2 margin);
    /// Marks the cells beside the course, where the runner cannot go.
    void markBounds(const game::CourseBounds& bounds, const Runner& runner, float dx);
    /// Marks the cells of step t (half steps ahead up to lastK) within reach of a car at offset c.
    void mark(std::vector<char>& cells, int t, int lastK, eng::Vec3 c, float reachX, float reachZ, float dx);
    /// Sets a run of cells, to be cleared by the next plan.
    void set(std::vector<char>& cells, size_t at, int length);
    /// Clears what the last plan set and sizes the tables for this plan's rows and columns.
    void prepare(const Runner& runner, float dx, bool sideways);
    /// The values of the plan's last step: how far it got, and whether it may stand there on.
    void valueEnd();
    /// The values of every step from those of the step after it, back from the end.
    void valueSteps(bool sideways);
    /// The runner's own first move, chosen move by move in the order of kMoves, and its value.
    int firstMove(const Runner& runner, bool sideways, float& value) const;

    int steps_;
    float sidestep_;
    eng::Vec2 margin_;
    float halfStep_ = 0.05f;
    int rows_ = 0;     // half steps ahead of the current plan
    int columns_ = 0;  // sideways cells of the current plan
    int middle_ = 0;   // the runner's own column
    int clearSteps_ = 0;
    std::vector<char> blocked_;  // [step][half steps ahead][column]: a car is too near there and then
    std::vector<char> near_;     // the same with more room: allowed, but a plan avoids it
    // The runs of cells the last plan set, so that the next one clears only those.
    struct SetRun {
        std::vector<char>* cells;
        size_t at;
        int length;
    };
    std::vector<SetRun> set_;
    std::vector<char> tailBlocked_;  // [half steps ahead][column]: blocked in some step after the plan's end
    std::vector<float> value_;       // [step][running][half steps ahead][column]
    std::vector<float> reach_;       // [half steps ahead + running][column]: the best move's value from there
    std::vector<float> arrive_;      // one row of arrival values less their near cost, padded
};

}  // namespace app
