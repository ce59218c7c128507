/*
 * Builds Bullet cone-twist constraints from joint frames prepared by the caller, converting the
 * limits from degrees to radians. With no second body, Bullet's shared fixed body takes its place.
 */
#include "platform/physics/ConeTwistJoint.h"

#include <btBulletDynamicsCommon.h>

namespace eng {

void ConeTwistJoint::reflect(TypeBuilder<ConeTwistJoint>& t) {
    reflectCommon(t);
    t.field("swingAxis", &ConeTwistJoint::swingAxis)
        .field("swingSpan1", &ConeTwistJoint::swingSpan1)
        .field("swingSpan2", &ConeTwistJoint::swingSpan2)
        .field("twistSpan", &ConeTwistJoint::twistSpan);
}

std::unique_ptr<btTypedConstraint> ConeTwistJoint::makeConstraint(btRigidBody& a, btRigidBody* b,
                                                                  const btTransform& frameA,
                                                                  const btTransform& frameB) const {
    btRigidBody& other = b ? *b : btTypedConstraint::getFixedBody();
    auto c = std::make_unique<btConeTwistConstraint>(a, other, frameA, frameB);
    // Bullet expects radians, so the default span of 45 degrees is passed as about 0.785.
    c->setLimit(swingSpan1 * math::kDeg2Rad, swingSpan2 * math::kDeg2Rad, twistSpan * math::kDeg2Rad);
    return c;
}

}  // namespace eng
