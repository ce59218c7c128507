/*
 * Measures cars from their colliders, caching per instance id both the collider list and the last
 * extents. A caller asks for each car it sees, then calls forgetUnasked once to end the round.
 */
#include "camera/CarFootprints.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace game {

eng::Vec3 CarFootprints::extentsOf(const eng::GameObject& car) {
    auto [it, fresh] = cars_.try_emplace(car.instanceId());
    Car& c = it->second;
    c.round = round_;
    // The raw pointers are reused only while the structure stamp is unchanged.
    if (fresh || c.structure != car.engine().structureStamp()) {
        const auto found = car.getComponentsInChildren<eng::Collider>(true);
        c.colliders.assign(found.begin(), found.end());
        c.structure = car.engine().structureStamp();
    }
    const eng::Vec3 p = car.transform().position();
    bool any = false;
    eng::Vec3 lo{0.0f}, hi{0.0f};
    for (const eng::Collider* collider : c.colliders) {
        // What a walk of the active hierarchy would find: objects inactive in it are skipped.
        if (!collider->enabled() || !collider->gameObject().activeInHierarchy()) continue;
        const eng::Bounds b = collider->bounds();
        // The first box replaces the zeros, which would otherwise stretch the union to the world
        // origin.
        lo = any ? glm::min(lo, b.min()) : b.min();
        hi = any ? glm::max(hi, b.max()) : b.max();
        any = true;
    }
    // The farther side counts: with p.x 5, lo.x 4 and hi.x 7 the half-size is 2.
    if (any) c.extents = glm::max(glm::abs(hi - p), glm::abs(p - lo));
    return c.extents;
}

void CarFootprints::forgetUnasked() {
    std::erase_if(cars_, [&](const auto& entry) { return entry.second.round != round_; });
    ++round_;
}

}  // namespace game
