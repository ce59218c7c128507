/*
 * Copies engine bodies and joints into a separate Bullet world with a static ground box, so the
 * same motion can be stepped there and its joint error measured. The constructor adds the ground,
 * then the bodies, then the joints, which find their two copied bodies by the address of the
 * originals. Collision shapes are borrowed from the originals and have to outlive this object.
 * Copying and measuring both go through framesOf, so they accept the same two joint types.
 */
#include "PlainRagdoll.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RigidBody.h"

namespace bench {

// The type tag decides the static_cast, as the base class does not expose the frames. A third
// joint type throws.
std::pair<btTransform, btTransform> framesOf(const btTypedConstraint& c) {
    if (c.getConstraintType() == CONETWIST_CONSTRAINT_TYPE) {
        const auto& cone = static_cast<const btConeTwistConstraint&>(c);
        return {cone.getAFrame(), cone.getBFrame()};
    }
    if (c.getConstraintType() == HINGE_CONSTRAINT_TYPE) {
        const auto& hinge = static_cast<const btHingeConstraint&>(c);
        return {hinge.getAFrame(), hinge.getBFrame()};
    }
    throw std::runtime_error("the ragdoll has a joint that is neither a cone-twist nor a hinge");
}

// A frame's origin is the pivot in its body's space. Carried into world space the two should
// coincide: (0, 1, 0) and (0, 1.03, 0) give a gap of 0.03.
double pivotGap(const btTypedConstraint& c) {
    const auto [fa, fb] = framesOf(c);
    const btVector3 a = c.getRigidBodyA().getWorldTransform() * fa.getOrigin();
    const btVector3 b = c.getRigidBodyB().getWorldTransform() * fb.getOrigin();
    return static_cast<double>((a - b).length());
}

PlainRagdoll::PlainRagdoll(const std::vector<eng::RigidBody*>& bodies, const std::vector<eng::Joint*>& joints,
                           const btVector3& gravity, const btVector3& groundHalf, btScalar groundY)
    : groundShape_(groundHalf) {
    world_.setGravity(gravity);
    btRigidBody::btRigidBodyConstructionInfo ground(0, nullptr, &groundShape_);
    // groundY is the height of the box's centre: a half height of 0.5 at -0.5 puts the top at 0.
    ground.m_startWorldTransform.setOrigin(btVector3(0, groundY, 0));
    ground_ = std::make_unique<btRigidBody>(ground);
    world_.addRigidBody(ground_.get());

    std::unordered_map<const btRigidBody*, btRigidBody*> copies;
    for (const eng::RigidBody* b : bodies) {
        btRigidBody& from = *b->state()->rb;
        // Bullet stores the inverse mass, which is 0 for a static body. The division below needs
        // it positive: 0.25 gives back a mass of 4.
        if (from.getInvMass() <= 0) throw std::runtime_error("a ragdoll body is not dynamic yet");
        btRigidBody::btRigidBodyConstructionInfo info(1 / from.getInvMass(), nullptr, from.getCollisionShape(),
                                                      from.getLocalInertia());
        info.m_startWorldTransform = from.getWorldTransform();
        info.m_linearDamping = from.getLinearDamping();
        info.m_angularDamping = from.getAngularDamping();
        info.m_friction = from.getFriction();
        info.m_rollingFriction = from.getRollingFriction();
        info.m_restitution = from.getRestitution();
        info.m_linearSleepingThreshold = from.getLinearSleepingThreshold();
        info.m_angularSleepingThreshold = from.getAngularSleepingThreshold();
        auto body = std::make_unique<btRigidBody>(info);
        // Velocities, factors and sweep settings have no field in the construction info, so they
        // are set once the body exists.
        body->setLinearVelocity(from.getLinearVelocity());
        body->setAngularVelocity(from.getAngularVelocity());
        body->setLinearFactor(from.getLinearFactor());
        body->setAngularFactor(from.getAngularFactor());
        body->setCcdMotionThreshold(from.getCcdMotionThreshold());
        body->setCcdSweptSphereRadius(from.getCcdSweptSphereRadius());
        world_.addRigidBody(body.get());
        copies[&from] = body.get();
        bodies_.push_back(std::move(body));
    }
    for (const eng::Joint* j : joints) {
        const btTypedConstraint& from = *j->constraint();
        // at() throws if a joint ends on a body that was not in the list.
        btRigidBody& a = *copies.at(&from.getRigidBodyA());
        btRigidBody& b = *copies.at(&from.getRigidBodyB());
        const auto [fa, fb] = framesOf(from);
        std::unique_ptr<btTypedConstraint> c;
        if (from.getConstraintType() == CONETWIST_CONSTRAINT_TYPE) {
            const auto& cone = static_cast<const btConeTwistConstraint&>(from);
            auto copy = std::make_unique<btConeTwistConstraint>(a, b, fa, fb);
            copy->setLimit(cone.getSwingSpan1(), cone.getSwingSpan2(), cone.getTwistSpan());
            c = std::move(copy);
        } else {
            const auto& hinge = static_cast<const btHingeConstraint&>(from);
            auto copy = std::make_unique<btHingeConstraint>(a, b, fa, fb, hinge.getUseReferenceFrameA());
            if (hinge.hasLimit()) copy->setLimit(hinge.getLowerLimit(), hinge.getUpperLimit());
            c = std::move(copy);
        }
        // Bullet's flag has the opposite sense: true switches off collisions between the two
        // linked bodies.
        world_.addConstraint(c.get(), !j->enableCollision);
        joints_.push_back(std::move(c));
    }
}

PlainRagdoll::~PlainRagdoll() {
    // The joints refer to the bodies, so they leave first. Everything leaves before the members
    // are destroyed, or the world would still hold pointers to freed bodies.
    for (auto& j : joints_) world_.removeConstraint(j.get());
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
    world_.removeRigidBody(ground_.get());
}

double PlainRagdoll::maxPivotGap() const {
    double widest = 0;
    for (const auto& j : joints_) widest = std::max(widest, pivotGap(*j));
    return widest;
}

}  // namespace bench
