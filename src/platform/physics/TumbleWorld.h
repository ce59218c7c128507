#pragma once
// The second Bullet world of the physics world: bodies that physics moves on its own (a thrown
// ragdoll, a pushed crate) are stepped here in the scene's substeps, while everything else (cars
// driven by code, animated runners, static colliders) is stepped once per tick in the main world.
// What such a body can meet stands here as a stand-in: a copy of the main world's collision object
// (same shape, pose, velocity, filter and owner), so contacts name the real colliders. Stand-ins
// do not feel the bodies here: a thrown runner bounces off a car, the car drives on.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace eng {

class TumbleWorld {
public:
    /// `config` is the main world's: one set of Bullet's pools serves both worlds (a second one cost
    /// 4.4 M instructions and 3 MB of pages at every start).
    TumbleWorld(btCollisionConfiguration& config, btOverlapFilterCallback& filter, btNearCallback near);
    ~TumbleWorld();
    TumbleWorld(const TumbleWorld&) = delete;
    TumbleWorld& operator=(const TumbleWorld&) = delete;

    btDiscreteDynamicsWorld& world() { return world_; }
    const btDiscreteDynamicsWorld& world() const { return world_; }
    btCollisionDispatcher& dispatcher() { return dispatcher_; }
    btDbvtBroadphase& broadphase() { return broadphase_; }

    /// Makes the stand-in of a main-world object for this step, or brings its pose, velocity, shape
    /// and filter up to date.
    void standIn(const btCollisionObject& source);
    /// Starts a pass of standIn calls after the main world's step: each stand-in is brought up to
    /// date once in a pass, however many bodies ask for it.
    void beginPass() { ++pass_; }
    /// Removes the stand-ins that this step did not ask for.
    void dropUnused();
    /// The source leaves the main world (or changes its shape): its stand-in goes at once.
    void forget(const btCollisionObject& source);
    void clear();
    int standIns() const { return static_cast<int>(standIns_.size()); }
    /// Whether a stand-in's source is awake (it can wake what it touches here).
    bool awakeStandIn() const;
    /// Whether a collision object of this world is a stand-in.
    static bool isStandIn(const btCollisionObject& o);

private:
    // Kinematic stand-ins carry their source's velocity as the main world left it; Bullet would
    // recompute it from their poses.
    struct World : btDiscreteDynamicsWorld {
        using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
        void saveKinematicState(btScalar) override {}
    };
    struct StandIn {
        const btCollisionObject* source = nullptr;
        std::unique_ptr<btRigidBody> copy;
        bool used = false;
        uint32_t refreshed = 0;  // the pass that last brought it up to date
    };
    void remove(size_t i);

    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    World world_;
    std::vector<StandIn> standIns_;
    uint32_t pass_ = 0;
};

}  // namespace eng
