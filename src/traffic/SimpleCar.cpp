/*
 * Supplies the shared point-stepping rule with this car's list, index and per-frame step. The step
 * does the moving and advances current; this code decides what a missing point means.
 */
#include "traffic/SimpleCar.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "traffic/PointStep.h"

namespace game {

void SimpleCar::reflect(eng::TypeBuilder<SimpleCar>& t) {
    t.field("waypoints", &SimpleCar::waypoints).field("current", &SimpleCar::current).field("speed", &SimpleCar::speed);
}

void SimpleCar::onFrameTick() {
    auto pointAt = [&](int32_t i) -> eng::GameObject* {
        eng::GameObject* p =
            i >= 0 && static_cast<size_t>(i) < waypoints.size() ? waypoints[static_cast<size_t>(i)].tryGet() : nullptr;
        // An index outside the list and a reference to a vanished object both end up here as null.
        // An empty list does too, at index 0, so such a car is removed on its first tick.
        if (!p) {
            engine().log().warning("SimpleCar on '" + gameObject().name() + "': no point " + std::to_string(i) +
                                   " among " + std::to_string(waypoints.size()) + "; the object is removed");
            engine().destroy(gameObject());
        }
        return p;
    };
    stepAlongPoints(gameObject(), current, waypoints.size(), WPradius,
                    speed * static_cast<float>(engine().time().deltaTime()), pointAt);
}

}  // namespace game
