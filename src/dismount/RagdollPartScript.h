#pragma once
// The scorer on one body part: a hard knock against anything outside its own character adds
// points to the controller and floats them up from the part.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class StairDismount;

class RagdollPartScript : public eng::Component {
public:
    /// The controller that collects this part's points.
    eng::Ref<StairDismount> mainScript;

    void onContactBegin(const eng::Contact& contact) override;

    static void reflect(eng::TypeBuilder<RagdollPartScript>& t);
};

}  // namespace game
