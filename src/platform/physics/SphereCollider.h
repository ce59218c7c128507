#pragma once
// A sphere collider around `center`; its radius scales with the largest axis of the world scale.
#include "platform/physics/Collider.h"

namespace eng {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    static void reflect(TypeBuilder<SphereCollider>& t);
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    Vec3 localExtents() const override { return Vec3(radius); }
    Vec3 scaledExtents(const Vec3& scale) const override;
};

}  // namespace eng
