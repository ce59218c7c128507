#pragma once
// The traffic scenario built through the engine: scene objects, physics components and the
// game's lane-following drivers. The world keeps our settings, which do more than plain Bullet per
// tick on purpose: three substeps of each 0.02 s step (120 Hz) so that the cars' kinematic sweeps
// stay in contact with what they push, 20 solver iterations so that ragdoll joints do not stretch,
// and contact events with the velocities from before the solver.
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace bench {

class EngineTraffic {
public:
    explicit EngineTraffic(int cars);
    /// One frame of one fixed step (shoving the ragdolls now and then).
    void step();
    /// Copies the car prototype onto car slot i's start, configured and enabled as the spawner does.
    eng::GameObject& spawnCar(int i);

    eng::Engine& engine() { return *engine_; }
    eng::PhysicsWorld& world() { return *world_; }
    int manifolds() const;

private:
    void buildRagdoll(int r);
    std::unique_ptr<eng::Engine> engine_;
    eng::PhysicsWorld* world_ = nullptr;
    eng::GameObject* prototype_ = nullptr;
    std::vector<eng::Transform*> lanes_;
    std::vector<eng::RigidBody*> pelvis_;
    int64_t steps_ = 0;
};

}  // namespace bench
