#pragma once
// A capsule collider: a cylinder with hemispherical caps along one local axis.
#include "platform/physics/Collider.h"

namespace eng {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    /// Total length along the axis, caps included (at least 2 * radius).
    float height = 2.0f;
    /// Axis of the capsule: 0 = x, 1 = y, 2 = z.
    int direction = 1;

    static void reflect(TypeBuilder<CapsuleCollider>& t);
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    Vec3 localExtents() const override;
    Vec3 scaledExtents(const Vec3& scale) const override;
};

}  // namespace eng
