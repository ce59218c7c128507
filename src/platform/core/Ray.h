#pragma once
// A half-line in world space: cameras make them from screen points, physics casts them.
#include "platform/core/Math.h"

namespace eng {

struct Ray {
    Vec3 origin{0.0f};
    /// Unit length when made by the engine.
    Vec3 direction{0, 0, 1};
    /// The point at distance d along the ray.
    Vec3 getPoint(float d) const { return origin + direction * d; }
};

}  // namespace eng
