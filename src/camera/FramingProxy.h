#pragma once
// Stands in for a runner in the race camera's group: after the frame ticks it puts its object on
// the target's position, kept inside a box around an anchor (the player's runner). A runner that
// is thrown far off, or runs away ahead, then pulls the framing only as far as the box reaches,
// so the group never spreads wider than the view and the anchor stays in the picture. Place the
// proxies after the runners and before the camera in the scene, so the camera sees this frame's.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class FramingProxy : public eng::Component {
public:
    /// The object stood in for.
    eng::Ref<eng::Transform> target;
    /// The object the box is around.
    eng::Ref<eng::Transform> anchor;
    /// The box's corners, world axes, relative to the anchor's position.
    eng::Vec3 boxMin{-1.0f};
    eng::Vec3 boxMax{1.0f};

    void onLateTick() override;

    static void reflect(eng::TypeBuilder<FramingProxy>& t) {
        t.field("target", &FramingProxy::target)
            .field("anchor", &FramingProxy::anchor)
            .field("boxMin", &FramingProxy::boxMin)
            .field("boxMax", &FramingProxy::boxMax);
    }
};

}  // namespace game
