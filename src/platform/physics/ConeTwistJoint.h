#pragma once
// A ball joint whose twist about `axis` and whose swing away from it are limited (shoulders, hips,
// neck of a ragdoll). Angles are in degrees.
#include "platform/physics/Joint.h"

namespace eng {

class ConeTwistJoint : public Joint {
public:
    /// Second frame axis (local), orthogonalised against axis.
    Vec3 swingAxis{0, 1, 0};
    /// Half-angle of the swing cone about swingAxis, degrees.
    float swingSpan1 = 45.0f;
    /// Half-angle of the swing cone about the third axis (axis x swingAxis), degrees.
    float swingSpan2 = 45.0f;
    /// Half-range of the twist about axis, degrees.
    float twistSpan = 45.0f;

    static void reflect(TypeBuilder<ConeTwistJoint>& t);
    std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                      const btTransform& frameB) const override;
    Vec3 secondaryAxis() const override { return swingAxis; }
};

}  // namespace eng
