#pragma once
// The engine's ragdoll rebuilt in a Bullet world at its defaults, as a user of Bullet writes the
// same ragdoll: the same shapes (shared with the engine's world; shapes hold no state), masses,
// inertia, damping, sleep thresholds, continuous collision, poses, velocities, joint frames and
// limits, on a static ground box; stepped with one stepSimulation(dt) per frame at 10 iterations.
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace eng {
class Joint;
class RigidBody;
}  // namespace eng

namespace bench {

/// A cone-twist's or hinge's two frames, in its bodies' frames.
std::pair<btTransform, btTransform> framesOf(const btTypedConstraint& c);
/// How far apart a joint's two pivots are in the world (0 while the joint holds).
double pivotGap(const btTypedConstraint& c);

class PlainRagdoll {
public:
    /// Copies the bodies and the joints between them as they are now; groundHalf and groundY
    /// give the ground box (centred on x = z = 0).
    PlainRagdoll(const std::vector<eng::RigidBody*>& bodies, const std::vector<eng::Joint*>& joints,
                 const btVector3& gravity, const btVector3& groundHalf, btScalar groundY);
    ~PlainRagdoll();
    PlainRagdoll(const PlainRagdoll&) = delete;
    PlainRagdoll& operator=(const PlainRagdoll&) = delete;

    /// One frame: one call with Bullet's own fixed step and maxSubSteps.
    void step(btScalar dt) { world_.stepSimulation(dt); }
    /// The widest pivot gap of any joint now.
    double maxPivotGap() const;

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btBoxShape groundShape_;
    std::unique_ptr<btRigidBody> ground_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<std::unique_ptr<btTypedConstraint>> joints_;
};

}  // namespace bench
