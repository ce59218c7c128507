#pragma once
// A real engine for ragdoll tests: every game type registered, physics and animation installed,
// content from the game's content folder, and small fixture scenes from the fixtures folder.
#include <memory>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "race/GameManager.h"
#include "ragdoll/RagdollHelper.h"
#include "ragdoll/RagdollHelprSupport.h"

namespace test {

class RagdollWorld {
public:
    RagdollWorld();
    ~RagdollWorld();

    eng::Engine& engine() { return *e_; }
    eng::PhysicsWorld& physics() { return engine().subsystem<eng::PhysicsWorld>(); }

    /// Adds the objects of a fixture scene file to the running scene.
    void addFixture(const std::string& fixtureFile);
    /// A copy of the runner template standing at position (root rotation as given).
    eng::GameObject& addRunner(const eng::Vec3& position, const eng::Quat& rotation = eng::math::kIdentity);
    /// A race controller, disabled, with only its hit sound wired (its creation step publishes it).
    game::GameManager& addRaceController();

    /// Runs frames of dt until the game clock has advanced by seconds.
    void run(double seconds, double dt = 0.02) const;

    static game::RagdollHelper& helper(eng::GameObject& runner) {
        return runner.requireComponent<game::RagdollHelper>();
    }
    static eng::Animator& animator(eng::GameObject& runner) { return runner.requireComponent<eng::Animator>(); }
    /// The runner's hips bone object.
    static eng::GameObject& hips(eng::GameObject& runner) {
        return animator(runner).bone(eng::HumanBone::Hips).gameObject();
    }

private:
    std::unique_ptr<eng::Engine> e_;
};

}  // namespace test
