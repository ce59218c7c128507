#pragma once
// The controller of the dismount mode, on a ragdoll character's root: a tap on a body part knocks
// the character over and shoves that part along the view ray for a quarter second; every hard
// knock of a part against the world adds to `score` and floats its points up as a number.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class StairDismount : public eng::Component {
public:
    /// Game-clock second at which the current shove ends.
    float impactEndTime = 0.0f;
    /// The body part being shoved.
    eng::Ref<eng::RigidBody> impactTarget;
    /// Velocity change added to impactTarget each frame tick while the shove lasts.
    eng::Vec3 impact{0.0f};
    /// Points collected so far; only grows.
    int32_t score = 0;
    /// Template of the floating number (a text mesh and a ScoreTextScript).
    eng::Ref<eng::GameObject> scoreTextTemplate;

    /// Gives every body part under the character a scorer that reports to this controller.
    void onStart() override;
    void onFrameTick() override;

    static void reflect(eng::TypeBuilder<StairDismount>& t) {
        t.field("impactEndTime", &StairDismount::impactEndTime)
            .field("impactTarget", &StairDismount::impactTarget)
            .field("impact", &StairDismount::impact)
            .field("score", &StairDismount::score)
            .field("scoreTextTemplate", &StairDismount::scoreTextTemplate);
    }
};

}  // namespace game
