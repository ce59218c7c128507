#pragma once
// A chase camera: stays distance units behind its target's yaw and height units above it, easing
// both, and looks at the target.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class SmoothFollow : public eng::Component {
public:
    /// The object followed; the follower skips frames while it is missing.
    eng::Ref<eng::Transform> target;
    /// Horizontal distance behind the target, in world units.
    float distance = 10.0f;
    /// Height above the target, in world units.
    float height = 5.0f;
    /// Rate of the height easing, per second.
    float heightDamping = 2.0f;
    /// Rate of the yaw easing, per second.
    float rotationDamping = 3.0f;

    void onLateTick() override;

    static void reflect(eng::TypeBuilder<SmoothFollow>& t) {
        t.field("target", &SmoothFollow::target)
            .field("distance", &SmoothFollow::distance)
            .field("height", &SmoothFollow::height)
            .field("heightDamping", &SmoothFollow::heightDamping)
            .field("rotationDamping", &SmoothFollow::rotationDamping);
    }
};

}  // namespace game
