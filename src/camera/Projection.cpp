#include "camera/Projection.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace game {

void Projection::onLateTick() {
    if (eng::Transform* t = target.tryGet()) {
        transform().setPosition(t->position());
        return;
    }
    // Never set, or its object was destroyed: a shadow without its owner has no place to be.
    engine().destroy(gameObject());
}

}  // namespace game
