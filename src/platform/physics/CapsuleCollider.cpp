/*
 * Turns a radius, a total height and an axis index into Bullet capsule shapes and box half sizes.
 * makeShape and scaledExtents share one scaling helper, so both start from the same dimensions.
 * localExtents leaves scale out.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

namespace eng {

namespace {
int axisOf(int direction) { return std::clamp(direction, 0, 2); }

/// Radius and total height under a world scale (the radius takes the larger cross-axis scale).
std::pair<float, float> scaled(const CapsuleCollider& c, const Vec3& scale) {
    const int a = axisOf(c.direction);
    const Vec3 s = glm::abs(scale);
    const float rs = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    const float r = std::max(c.radius * rs, 1e-4f);
    // Height is raised to at least two radii, so the cylinder length in makeShape cannot go
    // negative. With radius 0.5, height 2, direction 1 and scale (2, 1, 3), r is 1.5 and h becomes
    // 3, which leaves a sphere.
    const float h = std::max(c.height * s[a], 2 * r);
    return {r, h};
}
}  // namespace

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    reflectCommon(t);
    t.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const Vec3& scale) const {
    auto [r, h] = scaled(*this, scale);
    const float cylinder = h - 2 * r;
    switch (axisOf(direction)) {
        case 0: return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case 2: return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        default: return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

Vec3 CapsuleCollider::localExtents() const {
    Vec3 e(radius);
    e[axisOf(direction)] = std::max(height * 0.5f, radius);
    return e;
}

Vec3 CapsuleCollider::scaledExtents(const Vec3& scale) const {
    auto [r, h] = scaled(*this, scale);
    Vec3 e(r);
    e[axisOf(direction)] = h * 0.5f;
    return e;
}

}  // namespace eng
