/*
 * Builds Bullet hinge constraints from the joint frames and reads the current angle back, working
 * in degrees outside and radians inside Bullet.
 */
#include "platform/physics/HingeJoint.h"

#include <btBulletDynamicsCommon.h>

namespace eng {

void HingeJoint::reflect(TypeBuilder<HingeJoint>& t) {
    reflectCommon(t);
    t.field("useLimits", &HingeJoint::useLimits)
        .field("lowerLimit", &HingeJoint::lowerLimit)
        .field("upperLimit", &HingeJoint::upperLimit);
}

std::unique_ptr<btTypedConstraint> HingeJoint::makeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                              const btTransform& frameB) const {
    // Bullet hinges turn about the frame's z axis; the joint frame has `axis` as x.
    const btMatrix3x3 xToZ(0, 0, 1, 1, 0, 0, 0, 1, 0);
    // Multiplying on the right reorders the basis columns: the new x, y and z are the old y, z and
    // x. The cyclic order keeps the frame right-handed, and the pivot stays put.
    btTransform fa(frameA.getBasis() * xToZ, frameA.getOrigin());
    btTransform fb(frameB.getBasis() * xToZ, frameB.getOrigin());
    btRigidBody& other = b ? *b : btTypedConstraint::getFixedBody();
    auto c = std::make_unique<btHingeConstraint>(a, other, fa, fb, false);
    if (useLimits) c->setLimit(lowerLimit * math::kDeg2Rad, upperLimit * math::kDeg2Rad);
    return c;
}

float HingeJoint::angle() const {
    auto* h = dynamic_cast<btHingeConstraint*>(constraint());
    // A joint still waiting for its bodies has a null constraint, so the cast yields null.
    return h ? h->getHingeAngle() * math::kRad2Deg : 0.0f;
}

}  // namespace eng
