/*
 * Builds a Bullet sphere whose radius follows the largest absolute axis of the scale: radius 0.5
 * under (1, -3, 2) becomes 1.5.
 */
#include "platform/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

namespace eng {

namespace {
float largest(const Vec3& s) { return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}); }
}  // namespace

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    reflectCommon(t);
    t.field("radius", &SphereCollider::radius);
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const Vec3& scale) const {
    // The floor keeps a zero scale or radius from giving an empty shape.
    return std::make_unique<btSphereShape>(std::max(radius * largest(scale), 1e-4f));
}

Vec3 SphereCollider::scaledExtents(const Vec3& scale) const { return Vec3(radius * largest(scale)); }

}  // namespace eng
