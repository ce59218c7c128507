#include "app/RoutePlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runners/CourseBounds.h"

namespace app {

namespace {

// One plan step: stand, or run with the stick pushed this many sidestep widths to the side.
struct Move {
    bool run;
    int cells;
};
constexpr Move kMoves[] = {{true, 0}, {true, 1}, {true, -1}, {true, 2}, {true, -2}, {false, 0}};

// Values are ordered first by how long a plan stays clear, then by how far it gets at its end,
// then by how far it gets over its course; the weights keep the three apart. Every value is a
// multiple of a quarter below 2^21 (the rest beside the clear steps stays within +-2^16), so float
// sums are exact: the plans rank exactly as they would in double, at twice the width per vector.
constexpr float kClearWeight = 65536;
constexpr float kEndWeight = 1e3;
// A step to the side costs a little, so that of two equal plans the straighter one wins.
constexpr float kSideCost = 0.25f;
// Steps past the end of a plan during which its last place must stay clear to stand on.
constexpr int kTail = 5;
// Passing a car with less than this much more room than the margin is allowed, at a cost worth a
// tenth of a half step of progress at the plan's end.
constexpr eng::Vec2 kNearMargin{0.3f, 0.15f};
constexpr float kNearCost = 100;
// The room kept around a car when no plan keeps the usual room: about the runner's own half-size.
constexpr eng::Vec2 kTightMargin{0.1f, 0.1f};
// How close to a side of the course counts as near it.
constexpr float kSideRoom = 0.6f;

}  // namespace

RoutePlanner::RoutePlanner(double horizon, float sidestep, eng::Vec2 margin)
    : steps_(std::max(1, static_cast<int>(std::lround(horizon / kStep)))), sidestep_(sidestep), margin_(margin) {}

std::optional<float> RoutePlanner::next(const TrafficWatch& traffic, const Runner& runner) {
    // Running straight on, with room to spare all the way, is the best plan there is: no search.
    if (straightIsClear(traffic, runner)) {
        clearSteps_ = steps_ + 1;
        return 0.0f;
    }
    const std::optional<float> roomy = plan(traffic, runner, margin_);
    if (clearSteps_ > steps_) return roomy;
    // No way keeps the room it likes: rather than run into a lane to meet its car a moment later,
    // plan again with only the cars' own footprints to stay clear of.
    return plan(traffic, runner, kTightMargin);
}

bool RoutePlanner::straightIsClear(const TrafficWatch& traffic, const Runner& runner) const {
    // The path the search would take for a straight run: 2t half steps ahead at step t (one fewer
    // from a stand), then standing through the tail after a last half step of coasting; checked
    // against the larger room of `near_` around every car and beside the sides of the course.
    const float half = std::max(runner.runSpeed, 0.1f) * static_cast<float>(kStep) / 2;
    const int start = runner.moving ? 0 : 1;
    auto ahead = [&](int t) { return t <= steps_ ? 2 * t - start : 2 * steps_ - start + 1; };
    if (runner.bounds && runner.sideSpeed > 0)
        for (int t = 1; t <= steps_ + 1; ++t) {
            const eng::Vec2 range = runner.bounds->rangeAt(runner.position.z + static_cast<float>(ahead(t)) * half);
            if (runner.position.x < range.x + kSideRoom || runner.position.x > range.y - kSideRoom) return false;
        }
    for (const TrafficWatch::Seen& car : traffic.measured()) {
        const float reachX = car.extents.x + margin_.x + kNearMargin.x;
        const float reachZ = car.extents.z + margin_.y + kNearMargin.y;
        for (int t = 1; t <= steps_ + kTail; ++t) {
            const eng::Vec3 c = car.position + car.velocity * static_cast<float>(t * kStep) - runner.position;
            const float z = static_cast<float>(std::min(ahead(t), 2 * steps_)) * half;
            if (std::abs(c.x) < reachX && std::abs(c.z - z) < reachZ) return false;
        }
    }
    return true;
}

std::optional<float> RoutePlanner::plan(const TrafficWatch& traffic, const Runner& runner, eng::Vec2 margin) {
    // Ahead, the plan counts in half steps: a runner that starts or stops covers about half a
    // step's ground in that step, as its run winds up or down.
    halfStep_ = std::max(runner.runSpeed, 0.1f) * static_cast<float>(kStep) / 2;
    const float dx = sidestep_ * runner.sideSpeed * static_cast<float>(kStep);
    const bool sideways = dx > 1e-4f;
    prepare(runner, dx, sideways);
    markCars(traffic, runner, dx, margin);
    if (sideways && runner.bounds) markBounds(*runner.bounds, runner, dx);
    valueEnd();
    valueSteps(sideways);
    float start = 0;
    const Move& first = kMoves[firstMove(runner, sideways, start)];
    clearSteps_ = static_cast<int>(start / kClearWeight);
    if (!first.run) return std::nullopt;
    return static_cast<float>(first.cells) * sidestep_;
}

void RoutePlanner::prepare(const Runner& runner, float dx, bool sideways) {
    // Columns the runner can reach within the plan and the course allows, its own always among them.
    int left = sideways ? 2 * steps_ : 0, right = left;
    if (sideways && runner.bounds) {
        const eng::Vec2 range = runner.bounds->rangeAt(runner.position.z);
        left = std::clamp(static_cast<int>(std::floor((runner.position.x - range.x) / dx)), 0, left);
        right = std::clamp(static_cast<int>(std::floor((range.y - runner.position.x) / dx)), 0, right);
    }
    middle_ = left;
    columns_ = left + right + 1;
    rows_ = 2 * steps_ + 1;
    // Only the cells the last plan set are cleared, whatever their place in its layout: a plan sets
    // few of the table's cells, and clearing all of them was most of its cost.
    for (const SetRun& r : set_) std::fill_n(r.cells->begin() + static_cast<std::ptrdiff_t>(r.at), r.length, char{0});
    set_.clear();
    const size_t cells = static_cast<size_t>(steps_ + kTail + 1) * rows_ * columns_;
    if (blocked_.size() < cells) {
        blocked_.resize(cells, 0);
        near_.resize(cells, 0);
    }
    // Every value is written before it is read (a step reads only the half steps the step after
    // it wrote), so the table is sized, not cleared.
    value_.resize(static_cast<size_t>(steps_ + 1) * rows_ * columns_ * 2);
}

void RoutePlanner::valueEnd() {
    // A plan ends where the runner could stand a while longer: the next plan may need it to. A
    // runner still moving at the end coasts one half step on before it stands.
    const size_t layer = static_cast<size_t>(rows_) * static_cast<size_t>(columns_);
    tailBlocked_.assign(layer, 0);
    char* tail = tailBlocked_.data();
    for (int t = steps_ + 1; t <= steps_ + kTail; ++t) {
        const char* b = &blocked_[cell(t, 0, 0)];
        for (size_t i = 0; i < layer; ++i) tail[i] = static_cast<char>(tail[i] | b[i]);
    }
    const char* endBlocked = &blocked_[cell(steps_, 0, 0)];
    const float clearEnd = static_cast<float>(steps_ + 1) * kClearWeight;
    const float metEnd = static_cast<float>(steps_) * kClearWeight;
    for (int moving = 0; moving < 2; ++moving)
        for (int k = 0; k < rows_; ++k) {
            const size_t row = static_cast<size_t>(k) * static_cast<size_t>(columns_);
            const size_t tailRow = static_cast<size_t>(std::min(k + moving, rows_ - 1)) * static_cast<size_t>(columns_);
            float* out = &value_[state(steps_, k, 0, moving)];
            const float reached = clearEnd + kEndWeight * static_cast<float>(k);
            for (int j = 0; j < columns_; ++j)
                out[j] = (endBlocked[row + static_cast<size_t>(j)] | tail[tailRow + static_cast<size_t>(j)]) != 0
                             ? metEnd
                             : reached;
        }
}

void RoutePlanner::valueSteps(bool sideways) {
    const size_t layer = static_cast<size_t>(rows_) * static_cast<size_t>(columns_);
    // Back from the end, step by step. Where a state's moves lead depends on its row only through
    // k + moving (running goes one half step further from a run than from a stand), so the best
    // move from each such row is found once and serves both; all sums are exact, so the order of
    // adding the progress and the costs, and taking the best before or after, changes nothing.
    constexpr float kNone = -std::numeric_limits<float>::infinity();
    const size_t width = static_cast<size_t>(columns_);
    // A row of arrival values less their near cost, with two cells of nowhere on either side.
    arrive_.assign(width + 4, kNone);
    float* arrive = arrive_.data() + 2;
    reach_.resize(static_cast<size_t>(rows_) * width);
    for (int t = steps_ - 1; t >= 1; --t) {
        // Only the columns the runner can reach by step t (two a step) matter there; the step
        // after holds the two beyond them on either side.
        const int jFrom = std::max(0, middle_ - 2 * t), jTo = std::min(columns_ - 1, middle_ + 2 * t);
        const int nFrom = std::max(0, jFrom - 2), nTo = std::min(columns_ - 1, jTo + 2);
        const char* nearNext = &near_[static_cast<size_t>(t + 1) * layer];
        const float* standNext = &value_[state(t + 1, 0, 0, 0)];
        const float* runNext = &value_[state(t + 1, 0, 0, 1)];
        for (int r = 0; r <= 2 * t + 1; ++r) {
            const size_t runRow = static_cast<size_t>(r + 1) * width, standRow = static_cast<size_t>(r) * width;
            for (int j = nFrom; j <= nTo; ++j)
                arrive[j] = runNext[runRow + static_cast<size_t>(j)] -
                            kNearCost * static_cast<float>(nearNext[runRow + static_cast<size_t>(j)]);
            float* best = &reach_[standRow];
            const float progressRun = static_cast<float>(r + 1), progressStand = static_cast<float>(r);
            for (int j = jFrom; j <= jTo; ++j) {
                float run = arrive[j];
                if (sideways) {
                    const float near1 = std::max(arrive[j + 1], arrive[j - 1]) - kSideCost;
                    const float near2 = std::max(arrive[j + 2], arrive[j - 2]) - 2 * kSideCost;
                    run = std::max(run, std::max(near1, near2));
                }
                const float still = standNext[standRow + static_cast<size_t>(j)] + progressStand -
                                    kNearCost * static_cast<float>(nearNext[standRow + static_cast<size_t>(j)]);
                best[j] = std::max(run + progressRun, still);
            }
        }
        // Where the runner is then counts only if it is clear: the plan is about where it goes next.
        const char* blockedNow = &blocked_[static_cast<size_t>(t) * layer];
        const float cleared = static_cast<float>(t) * kClearWeight;
        for (int moving = 0; moving < 2; ++moving)
            for (int k = 0; k <= 2 * t; ++k) {
                const size_t row = static_cast<size_t>(k) * width;
                const float* best = &reach_[static_cast<size_t>(k + moving) * width];
                const char* blocked = blockedNow + row;
                float* out = &value_[state(t, k, 0, moving)];
                for (int j = jFrom; j <= jTo; ++j) {
                    const float reached = best[j];  // read either way, so the loop has no branch
                    out[j] = blocked[j] ? cleared : reached;
                }
            }
    }
}

int RoutePlanner::firstMove(const Runner& runner, bool sideways, float& value) const {
    // Move by move in the order of kMoves, so that ties go the same way.
    int bestMove = 0;
    value = -std::numeric_limits<float>::infinity();
    for (int m = 0; m < static_cast<int>(std::size(kMoves)); ++m) {
        const Move& move = kMoves[m];
        const int j2 = middle_ + move.cells;
        if ((!sideways && move.cells != 0) || j2 < 0 || j2 >= columns_) continue;
        const int k2 = runner.moving + (move.run ? 1 : 0);
        const size_t c2 = cell(1, k2, j2);
        const float v = value_[state(1, k2, j2, move.run ? 1 : 0)] + static_cast<float>(k2) -
                        kSideCost * static_cast<float>(std::abs(move.cells)) -
                        kNearCost * static_cast<float>(near_[c2]);
        if (v > value) {
            value = v;
            bestMove = m;
        }
    }
    return bestMove;
}

void RoutePlanner::markCars(const TrafficWatch& traffic, const Runner& runner, float dx, eng::Vec2 margin) {
    for (const TrafficWatch::Seen& car : traffic.measured()) {
        for (int t = 1; t <= steps_ + kTail; ++t) {
            const eng::Vec3 c = car.position + car.velocity * static_cast<float>(t * kStep) - runner.position;
            const int last = std::min(2 * t, rows_ - 1);
            mark(blocked_, t, last, c, car.extents.x + margin.x, car.extents.z + margin.y, dx);
            mark(near_, t, last, c, car.extents.x + margin.x + kNearMargin.x, car.extents.z + margin.y + kNearMargin.y,
                 dx);
        }
    }
}

void RoutePlanner::markBounds(const game::CourseBounds& bounds, const Runner& runner, float dx) {
    // Ahead the course may narrow: a plan keeps to it rather than press into its side. Each half
    // step's row is worked out once and laid over every step of the plan, a run of columns at a time.
    struct Run {
        int from, to;  // columns [from, to)
        bool outside;  // beyond the side (blocked), or only beside it (near)
    };
    std::vector<Run> runs;
    for (int k = 0; k < rows_; ++k) {
        const eng::Vec2 range = bounds.rangeAt(runner.position.z + static_cast<float>(k) * halfStep_);
        runs.clear();
        int kind = 0;  // 0 inside, 1 beside a side, 2 outside
        for (int j = 0; j <= columns_; ++j) {
            int now = 0;
            if (j < columns_) {
                const float x = runner.position.x + static_cast<float>(j - middle_) * dx;
                // Beside a side there is no stepping away from the next car: allowed, but avoided.
                if (!(x >= range.x - 1e-4f && x <= range.y + 1e-4f)) now = 2;
                else if (x < range.x + kSideRoom || x > range.y - kSideRoom) now = 1;
            }
            if (now == kind) continue;
            if (kind != 0) runs.back().to = j;
            if (now != 0) runs.push_back({j, columns_, now == 2});
            kind = now;
        }
        // Before its end a step is read only as far as the runner can be by then (2t half steps).
        const int firstStep = std::min(std::max(1, (k + 1) / 2), steps_);
        for (const Run& r : runs) {
            std::vector<char>& cells = r.outside ? blocked_ : near_;
            for (int t = firstStep; t <= steps_ + kTail; ++t) set(cells, cell(t, k, r.from), r.to - r.from);
        }
    }
}

void RoutePlanner::mark(std::vector<char>& cells, int t, int lastK, eng::Vec3 c, float reachX, float reachZ, float dx) {
    // Cells strictly inside the car's reach: offsets (j - middle) * dx and k * halfStep.
    const int k0 = std::max(0, static_cast<int>(std::floor((c.z - reachZ) / halfStep_)) + 1);
    const int k1 = std::min(lastK, static_cast<int>(std::ceil((c.z + reachZ) / halfStep_)) - 1);
    if (k0 > k1) return;
    int j0 = middle_, j1 = middle_;
    if (dx > 1e-4f) {
        j0 = std::max(0, static_cast<int>(std::floor((c.x - reachX) / dx)) + 1 + middle_);
        j1 = std::min(columns_ - 1, static_cast<int>(std::ceil((c.x + reachX) / dx)) - 1 + middle_);
    } else if (std::abs(c.x) >= reachX) {
        return;
    }
    if (j0 > j1) return;
    for (int k = k0; k <= k1; ++k) set(cells, cell(t, k, j0), j1 - j0 + 1);
}

void RoutePlanner::set(std::vector<char>& cells, size_t at, int length) {
    std::fill_n(cells.begin() + static_cast<std::ptrdiff_t>(at), length, char{1});
    set_.push_back({&cells, at, length});
}

}  // namespace app
