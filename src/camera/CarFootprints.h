#pragma once
// How big each car is where it stands: the union of the world bounds of the active colliders in
// its hierarchy, as half-sizes around its position. The search through a car's parts is kept
// until some hierarchy changes shape, and a car whose colliders are all off for a moment (one is
// switched off after each contact) keeps the footprint it last had.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace eng {
class Collider;
class GameObject;
}  // namespace eng

namespace game {

class CarFootprints {
public:
    /// The car's half-size around its position now (a unit box until a collider is seen).
    eng::Vec3 extentsOf(const eng::GameObject& car);
    /// Forgets the cars not asked about since the last call.
    void forgetUnasked();
    void clear() { cars_.clear(); }

private:
    struct Car {
        std::vector<const eng::Collider*> colliders;  // in its hierarchy, active or not
        uint64_t structure = 0;                       // the engine's structure stamp when they were found
        eng::Vec3 extents{0.5f};
        uint64_t round = 0;
    };
    std::unordered_map<uint64_t, Car> cars_;  // by instance id
    uint64_t round_ = 1;
};

}  // namespace game
