/*
 * Holds a tracked point inside a rectangle in x and z whose sides may slant inwards towards the
 * far end. Each frame onFrameTick asks keep for the nearest allowed point, and keep takes its side
 * limits from rangeAt. The correction then goes to the part itself or to the root, depending on
 * who drives the skeleton.
 */
#include "runners/CourseBounds.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "ragdoll/RagdollHelper.h"

namespace game {

void CourseBounds::reflect(eng::TypeBuilder<CourseBounds>& t) {
    t.field("_rag", &CourseBounds::_rag)
        .field("tracked", &CourseBounds::tracked)
        .field("minX", &CourseBounds::minX)
        .field("maxX", &CourseBounds::maxX)
        .field("minZ", &CourseBounds::minZ)
        .field("maxZ", &CourseBounds::maxZ)
        .field("narrowFromZ", &CourseBounds::narrowFromZ)
        .field("narrowToZ", &CourseBounds::narrowToZ)
        .field("narrowHalfWidth", &CourseBounds::narrowHalfWidth);
}

eng::Vec2 CourseBounds::rangeAt(float z) const {
    // Also guards the division below against an empty or reversed narrowing span.
    if (narrowHalfWidth <= 0 || narrowToZ <= narrowFromZ || z <= narrowFromZ) return {minX, maxX};
    const float f = std::min((z - narrowFromZ) / (narrowToZ - narrowFromZ), 1.0f);
    // With x -4..4, half width 1 and narrowing from z 10 to 20, z 15 gives f 0.5 and -2.5..2.5.
    // The outer max and min stop the narrowing from widening a side.
    return {std::max(minX, minX + (-narrowHalfWidth - minX) * f), std::min(maxX, maxX + (narrowHalfWidth - maxX) * f)};
}

eng::Vec3 CourseBounds::keep(eng::Vec3 p) const {
    p.z = std::clamp(p.z, minZ, maxZ);
    const eng::Vec2 range = rangeAt(p.z);
    const bool narrowing = narrowHalfWidth > 0 && p.z > narrowFromZ && p.z < narrowToZ;
    for (int side = 0; side < 2; ++side) {
        const float over = side == 0 ? range.x - p.x : p.x - range.y;  // how far outside, > 0
        if (over <= 0) continue;
        if (!narrowing) {
            p.x = side == 0 ? range.x : range.y;
            continue;
        }
        // Back to the slanted side along its normal: the side moves in by `slope` per unit of z.
        const float wide = side == 0 ? -minX : maxX;
        const float slope = std::max(wide - narrowHalfWidth, 0.0f) / (narrowToZ - narrowFromZ);
        // In that example slope is 0.3: from x 3.59, z 15, over is 1.09 and back is 1, landing at
        // x 2.59, z 14.7, exactly on the side.
        const float back = over / (1 + slope * slope);
        p.x += side == 0 ? back : -back;
        p.z = std::max(p.z - back * slope, minZ);
        // Put back before the narrowing starts, it is only held to the full width.
        const eng::Vec2 now = rangeAt(p.z);
        p.x = std::clamp(p.x, now.x, now.y);
    }
    return p;
}

void CourseBounds::onFrameTick() {
    eng::Transform& part = *tracked;
    const eng::Vec3 p = part.position();
    const eng::Vec3 kept = keep(p);
    if (kept == p) return;
    // While blending back the animator drives again, so that state moves the root too.
    if (_rag->state == RagdollState::ragdolled) part.setPosition(kept);
    else transform().translate(kept - p);
}

}  // namespace game
