/*
 * Adds the dismount's components to the registry it is handed, keeping no state of its own.
 */
#include "dismount/DismountTypes.h"

#include "dismount/BackToStart.h"
#include "dismount/RagdollPartScript.h"
#include "dismount/RagdollScript.h"
#include "dismount/ScoreLabel.h"
#include "dismount/ScoreTextScript.h"
#include "dismount/ScoreTextSpacing.h"
#include "dismount/StairDismount.h"
#include "dismount/StandUp.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

void registerDismountTypes(eng::TypeRegistry& registry) {
    // The names are plain literals, not derived from the classes: renaming a class leaves its
    // registered name as it was, and a new component needs its own line.
    registry.add<StairDismount>("StairDismount");
    registry.add<RagdollPartScript>("RagdollPartScript");
    registry.add<ScoreTextScript>("ScoreTextScript");
    registry.add<RagdollScript>("RagdollScript");
    registry.add<ScoreLabel>("ScoreLabel");
    registry.add<BackToStart>("BackToStart");
    registry.add<ScoreTextSpacing>("ScoreTextSpacing");
    registry.add<StandUp>("StandUp");
}

}  // namespace game
