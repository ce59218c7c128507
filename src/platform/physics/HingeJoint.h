#pragma once
// A hinge about `axis` through `anchor` (knees, elbows, spine of a ragdoll), optionally limited.
// Angles are in degrees, measured from the pose at which the joint was made.
#include "platform/physics/Joint.h"

namespace eng {

class HingeJoint : public Joint {
public:
    bool useLimits = false;
    /// Lowest angle about axis, degrees.
    float lowerLimit = -90.0f;
    /// Highest angle about axis, degrees.
    float upperLimit = 90.0f;

    static void reflect(TypeBuilder<HingeJoint>& t);
    std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                      const btTransform& frameB) const override;
    /// Current angle about the axis, degrees (0 when not simulated).
    float angle() const;
};

}  // namespace eng
