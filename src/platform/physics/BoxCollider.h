#pragma once
// A box collider: full edge lengths `size` around `center`, in the object's local frame.
#include "platform/physics/Collider.h"

namespace eng {

class BoxCollider : public Collider {
public:
    /// Full edge lengths (not half sizes), scaled by the object's world scale.
    Vec3 size{1.0f};

    static void reflect(TypeBuilder<BoxCollider>& t);
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    Vec3 localExtents() const override { return size * 0.5f; }
};

}  // namespace eng
