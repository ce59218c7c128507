#pragma once
// The point-to-point rule both car drivers share.
#include <cstddef>
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace game {

/// One step along a list of `count` points: arriving strictly inside `radius` takes the point's
/// rotation and advances `current` (after the last point the mover is destroyed and `current`
/// goes back to 0); then the mover moves towards the current point by at most `step`, landing on
/// it when nearer. `pointAt(i)` returns the point or nullptr (having reported broken content),
/// which ends the step.
template <class PointAt>
void stepAlongPoints(eng::GameObject& mover, int32_t& current, size_t count, float radius, float step,
                     PointAt&& pointAt) {
    eng::Transform& t = mover.transform();
    eng::GameObject* p = pointAt(current);
    if (!p) return;
    if (eng::math::distance(p->transform().position(), t.position()) < radius) {
        t.setRotation(p->transform().rotation());
        ++current;
        if (static_cast<size_t>(current) >= count) {
            mover.engine().destroy(mover);
            current = 0;
        }
        p = pointAt(current);
        if (!p) return;
    }
    t.setPosition(eng::math::moveTowards(t.position(), p->transform().position(), step));
}

}  // namespace game
