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
        if (fresh) car.along = car.across = {gameTime, p};
        // Each of the car's two speeds, along the road and across it, is measured from where the
        // car was when that speed last changed: over a long stretch a car that moves in physics
        // steps still reads its steady speed. A speed that, over the last few looks, parts from
        // its stretch's (a lane change across, a knock along) starts a new stretch from the oldest
        // of those looks; the other speed keeps its stretch.
        car.recent.push_back({gameTime, p});
        while (car.recent.size() > 2 && gameTime - car.recent[1].time >= kRecent) car.recent.pop_front();
        const Sample& back = car.recent.front();
        const double lookedBack = gameTime - back.time;
        if (car.moving && lookedBack >= kRecent) {
            const eng::Vec3 lately = (p - back.position) / static_cast<float>(lookedBack);
            if (gameTime - car.along.time >= 2 * kRecent && std::abs(lately.x - car.velocity.x) > kTurnAlong)
                car.along = back;
            if (gameTime - car.across.time >= 2 * kRecent && std::abs(lately.z - car.velocity.z) > kTurnAcross)
                car.across = back;
        }
        const double alongFor = gameTime - car.along.time, acrossFor = gameTime - car.across.time;
        if (std::min(alongFor, acrossFor) >= kFirstWindow) {
            car.velocity = {(p.x - car.along.position.x) / static_cast<float>(alongFor), 0,
                            (p.z - car.across.position.z) / static_cast<float>(acrossFor)};
            car.moving = true;
        }
        car.position = p;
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

}  // namespace app
