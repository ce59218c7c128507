#include "app/TrafficWatch.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace app {

namespace {

// The car's footprint: the union of its active colliders' world bounds, as half-sizes around its
// position; nothing when none is active.
std::optional<eng::Vec3> extentsOf(const eng::GameObject& car, const std::vector<const eng::Collider*>& colliders) {
    const eng::Vec3 p = car.transform().position();
    bool any = false;
    eng::Vec3 lo{0.0f}, hi{0.0f};
    for (const eng::Collider* c : colliders) {
        // What a walk of the active hierarchy would find: objects inactive in it are skipped.
        if (!c->enabled() || !c->gameObject().activeInHierarchy()) continue;
        const eng::Bounds b = c->bounds();
        lo = any ? glm::min(lo, b.min()) : b.min();
        hi = any ? glm::max(hi, b.max()) : b.max();
        any = true;
    }
    if (!any) return std::nullopt;
    return glm::max(glm::abs(hi - p), glm::abs(p - lo));
}

}  // namespace

void TrafficWatch::observe(eng::Engine& engine, double gameTime) {
    ++look_;
    for (eng::GameObject* o : engine.findGameObjectsWithTag("Car")) {
        // A car's parts carry its tag too; the car is the topmost tagged object.
        const eng::Transform* parent = o->transform().parent();
        if (parent && parent->gameObject().compareTag("Car")) continue;
        const eng::Vec3 p = o->transform().position();
        auto [it, fresh] = cars_.try_emplace(o->instanceId());
        Car& car = it->second;
        if (fresh) {
            car.since = car.position = p;
            car.sinceTime = car.lastTime = gameTime;
        }
        // The velocity is measured from where the car was when it last changed course: over a long
        // stretch a car that moves in physics steps still reads its steady speed. A car that leaves
        // the line it was on (a lane change, a knock) starts a new stretch from its last look, and
        // keeps its old velocity until the new stretch is long enough to measure.
        if (car.stretchMeasured) {
            const eng::Vec3 off = p - (car.since + car.velocity * static_cast<float>(gameTime - car.sinceTime));
            if (std::abs(off.x) > kDriftAlong || std::abs(off.z) > kDriftAcross) {
                car.since = car.position;
                car.sinceTime = car.lastTime;
                car.stretchMeasured = false;
            }
        }
        const double span = gameTime - car.sinceTime;
        if (span >= kFirstWindow) {
            car.velocity = (p - car.since) / static_cast<float>(span);
            car.moving = car.stretchMeasured = true;
        }
        car.position = p;
        car.lastTime = gameTime;
        // The search through the car's parts is kept until some hierarchy changes shape.
        if (fresh || car.structure != engine.structureStamp()) {
            const auto found = o->getComponentsInChildren<eng::Collider>(true);
            car.colliders.assign(found.begin(), found.end());
            car.structure = engine.structureStamp();
        }
        // A car's collider is switched off for a moment after each contact: with none active it
        // keeps the footprint it last had (a unit box until one is seen).
        if (const auto seen = extentsOf(*o, car.colliders)) car.extents = *seen;
        car.look = look_;
    }
    std::erase_if(cars_, [&](const auto& entry) { return entry.second.look != look_; });
}

std::vector<TrafficWatch::Seen> TrafficWatch::measured() const {
    std::vector<Seen> seen;
    for (const auto& [id, car] : cars_)
        if (car.moving) seen.push_back({car.position, car.velocity, car.extents});
    return seen;
}

double TrafficWatch::firstConflict(eng::Vec3 runner, eng::Vec3 velocity, double horizon, eng::Vec2 margin,
                                   double stopAt) const {
    if (stopAt >= horizon) return conflictBetween(runner, velocity, 0, horizon, margin);
    const double running = conflictBetween(runner, velocity, 0, stopAt, margin);
    if (running != kNever) return running;
    return conflictBetween(runner + velocity * static_cast<float>(stopAt), eng::Vec3(0.0f), stopAt, horizon, margin);
}

double TrafficWatch::conflictBetween(eng::Vec3 runner, eng::Vec3 velocity, double from, double to,
                                     eng::Vec2 margin) const {
    // Both paths are straight over the span, so the overlap on each axis is one time interval;
    // the conflict begins where the two intervals first overlap.
    double first = kNever;
    for (const auto& [id, car] : cars_) {
        if (!car.moving) continue;
        double lo = 0, hi = to - from;
        const eng::Vec3 d = car.position + car.velocity * static_cast<float>(from) - runner;
        const eng::Vec3 v = car.velocity - velocity;
        const float reach[2] = {car.extents.x + margin.x, car.extents.z + margin.y};
        const float dist[2] = {d.x, d.z};
        const float rate[2] = {v.x, v.z};
        for (int a = 0; a < 2 && lo <= hi; ++a) {
            if (std::abs(rate[a]) < 1e-6f) {
                if (std::abs(dist[a]) >= reach[a]) hi = -1;
                continue;
            }
            // |dist + rate * t| < reach
            double t0 = (-reach[a] - dist[a]) / rate[a];
            double t1 = (reach[a] - dist[a]) / rate[a];
            if (t0 > t1) std::swap(t0, t1);
            lo = std::max(lo, t0);
            hi = std::min(hi, t1);
        }
        if (lo <= hi) first = std::min(first, from + lo);
    }
    return first;
}

}  // namespace app
