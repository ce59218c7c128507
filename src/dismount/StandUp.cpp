/*
 * Clears the helper's ragdolled flag when Now is called, directly or by its reflected name.
 */
#include "dismount/StandUp.h"

#include "ragdoll/RagdollHelper.h"

namespace game {

void StandUp::reflect(eng::TypeBuilder<StandUp>& t) {
    t.field("helper", &StandUp::helper).method("Now", &StandUp::Now);
}

void StandUp::Now() { helper->ragdolled(false); }

}  // namespace game
