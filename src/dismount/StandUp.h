#pragma once
// Stands the dismount character up when told, as the space bar does: what the on-screen button
// binds to, so that a phone can get the runner up again.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class RagdollHelper;

class StandUp : public eng::Component {
public:
    /// The character's ragdoll state machine.
    eng::Ref<RagdollHelper> helper;

    /// Writes ragdolled = false: a lying character blends back to its animation.
    void Now();

    static void reflect(eng::TypeBuilder<StandUp>& t);
};

}  // namespace game
