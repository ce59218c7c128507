/*
 * Makes GameManager known to the type registry under its own class name.
 */
#include "race/RaceTypes.h"

#include "platform/reflect/TypeRegistry.h"
#include "race/GameManager.h"

namespace game {

void registerRaceTypes(eng::TypeRegistry& registry) { registry.add<GameManager>("GameManager"); }

}  // namespace game
