#pragma once
// The traffic scenario built through the engine: scene objects, physics components and the
// game's lane-following drivers, in a world with the race scene's physics settings (substeps,
// solver iterations, continuous collision for the ragdoll bodies, which ask for it as the runner's
// content does). Each step also makes the game's look-around overlap query for N / 50 cars.
// Animated: the ragdolls are kinematic runners placed by code each step (as the race's animated
// runners are), not tumbling bodies.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace bench {

class EngineTraffic {
public:
    explicit EngineTraffic(int cars, bool animated = false);
    /// One frame of one fixed step (shoving the ragdolls now and then).
    void step();
    /// Copies the car prototype onto car slot i's start, configured and enabled as the spawner does.
    eng::GameObject& spawnCar(int i);

    eng::Engine& engine() { return *engine_; }
    eng::PhysicsWorld& world() { return *world_; }
    int manifolds() const;
    /// Cars found by the look-around queries so far.
    int64_t carsNear() const { return carsNear_; }

    /// Steps once and checks every car against every ragdoll body along their motion in that
    /// step (8 samples) for overlapping volumes. A pair is a car and a ragdoll (any of its parts).
    void stepCountingTunnels();
    /// Steps in which a car-ragdoll pair overlapped.
    int64_t overlaps() const { return overlapped_; }
    /// Of those, the overlaps with no contact between the pair in the step before, that step or
    /// the next: a part that rides on a car's tail at the car's speed dips into it after the
    /// world found the pair apart (the car moves first, the part after the solver).
    int64_t grazes() const { return grazed_; }
    /// Car-ragdoll pairs that overlapped at some step and never had a contact: tunnelling.
    int64_t pairsTunnelled() const;

private:
    void buildRagdoll(int r);
    void lookAround();
    void animate();
    bool animated_ = false;
    std::unique_ptr<eng::Engine> engine_;
    eng::PhysicsWorld* world_ = nullptr;
    eng::GameObject* prototype_ = nullptr;
    std::vector<eng::Transform*> lanes_;
    std::vector<eng::RigidBody*> pelvis_;
    std::vector<eng::RigidBody*> bones_;
    std::vector<eng::GameObject*> cars_;
    int64_t steps_ = 0;
    size_t nextLook_ = 0;
    std::unordered_set<eng::PairKey, eng::PairKeyHash> runnerContacts() const;
    int64_t carsNear_ = 0, overlapped_ = 0, grazed_ = 0;
    // Pairs (car collider, ragdoll number) that overlapped, and that touched, at any step.
    std::unordered_set<eng::PairKey, eng::PairKeyHash> overlappedEver_, touchedEver_;
    std::vector<eng::PairKey> waiting_;                  // overlapped in the last step without a contact yet
    std::unordered_map<uint64_t, uint64_t> boneRunner_;  // collider creation index -> ragdoll
};

}  // namespace bench
