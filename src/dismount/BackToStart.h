#pragma once
// Starts the dismount over: once the character on this object has got up again after a fall, it
// is put back where it stood at the start, and the chase camera back where it looked from, so the
// next shove sends it down the stairs again rather than across the grass and off the world.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class BackToStart : public eng::Component {
public:
    /// The camera that follows the character; put back with it, when set.
    eng::Ref<eng::Transform> follower;

    /// Takes the start poses of this object and the follower.
    void onStart() override;
    /// After the ragdoll helper's blend has ended: back to the start poses.
    void onLateTick() override;

    static void reflect(eng::TypeBuilder<BackToStart>& t) { t.field("follower", &BackToStart::follower); }

private:
    eng::Vec3 position_{0.0f};
    eng::Quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    eng::Vec3 followerPosition_{0.0f};
    eng::Quat followerRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool down_ = false;
};

}  // namespace game
