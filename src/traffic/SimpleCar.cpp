#include "traffic/SimpleCar.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace game {

void SimpleCar::reflect(eng::TypeBuilder<SimpleCar>& t) {
    t.field("waypoints", &SimpleCar::waypoints).field("current", &SimpleCar::current).field("speed", &SimpleCar::speed);
}

void SimpleCar::onFrameTick() {
    auto pointAt = [&](int32_t i) -> eng::GameObject* {
        eng::GameObject* p = i >= 0 && static_cast<size_t>(i) < waypoints.size() ? waypoints[static_cast<size_t>(i)].tryGet()
                                                                                 : nullptr;
        if (!p) {
            engine().log().warning("SimpleCar on '" + gameObject().name() + "': no point " + std::to_string(i) + " among " +
                                   std::to_string(waypoints.size()) + "; the object is removed");
            engine().destroy(gameObject());
        }
        return p;
    };
    eng::Transform& t = transform();
    eng::GameObject* p = pointAt(current);
    if (!p) return;
    if (eng::math::distance(p->transform().position(), t.position()) < WPradius) {
        t.setRotation(p->transform().rotation());
        ++current;
        if (static_cast<size_t>(current) >= waypoints.size()) {
            engine().destroy(gameObject());
            current = 0;
        }
        p = pointAt(current);
        if (!p) return;
    }
    const float step = speed * static_cast<float>(engine().time().deltaTime());
    t.setPosition(eng::math::moveTowards(t.position(), p->transform().position(), step));
}

}  // namespace game
