#include "camera/FramingProxy.h"

#include <glm/common.hpp>

#include "platform/core/Transform.h"

namespace game {

void FramingProxy::onLateTick() {
    // A missing target or anchor ends the tick here (the convention for unset references).
    const eng::Vec3 goal = target->position();
    const eng::Vec3 centre = anchor->position();
    transform().setPosition(centre + glm::clamp(goal - centre, glm::min(boxMin, boxMax), glm::max(boxMin, boxMax)));
}

}  // namespace game
