#pragma once
// Keeps the player in view: each frame a ray from the camera towards the player decides whether
// the nearest thing in the way is an obstacle (its materials become see-through) or not (every
// obstacle gets its normal materials back). Nothing is remembered between frames. A run that
// draws nothing (no renderer, or one without drawing) leaves every material as it is.
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {
class Material;
}

namespace game {

class HideObject : public eng::Component {
public:
    /// See-through materials, by material slot.
    std::vector<eng::Asset<eng::Material>> Trans_Mat_Level0;
    /// Normal materials, by material slot.
    std::vector<eng::Asset<eng::Material>> Nrm_Mat_Level0;
    /// The object to keep visible.
    eng::Ref<eng::Transform> Player;

    void onFrameTick() override;

    static void reflect(eng::TypeBuilder<HideObject>& t);
};

}  // namespace game
