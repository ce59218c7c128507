/*
 * Ages the trail, then extends it: expired points leave the front of the list, and the object's
 * current position joins the back once it is far enough from the last point.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/core/Engine.h"

namespace eng {

void TrailRenderer::onLateTick() {
    const double now = engine().time().time();
    size_t dead = 0;
    while (dead < points_.size() && now - points_[dead].time >= static_cast<double>(time)) ++dead;
    // Points are stored in time order, so the expired ones are a prefix.
    points_.erase(points_.begin(), points_.begin() + static_cast<long>(dead));
    if (!emitting) return;
    Vec3 p = transform().position();
    if (points_.empty() || math::distance(points_.back().position, p) >= minVertexDistance) {
        points_.push_back({p, now});
    }
    // Bounded even for a designer's huge time and tiny step.
    if (points_.size() > 4096)
        points_.erase(points_.begin(), points_.begin() + static_cast<long>(points_.size() - 4096));
}

}  // namespace eng
