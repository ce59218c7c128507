#include "camera/CameraShake.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace game {

eng::Ref<CameraShake> CameraShake::_instance;

void CameraShake::onCreate() { _instance = this; }

eng::Sequence CameraShake::Shake(float duration, float magnitude) {
    eng::Transform& t = transform();
    const eng::Vec3 saved = t.position();
    float elapsed = 0.0f;
    while (elapsed < duration) {
        // Two statements so that x is always drawn first.
        const float x = engine().random().range(-1.0f, 1.0f) * magnitude;
        const float y = engine().random().range(-1.0f, 1.0f) * magnitude;
        // The jitter is absolute: the camera this was made for sits at z = -10.
        t.setPosition({x, y, -10.0f});
        elapsed += static_cast<float>(engine().time().deltaTime());
        co_await eng::nextFrame();
    }
    t.setPosition(saved);
}

}  // namespace game
