/*
 * Pairs each of the two race component classes with the string name it is registered under.
 */
#include "race/RaceTypes.h"

#include "platform/reflect/TypeRegistry.h"
#include "race/GameManager.h"
#include "race/RaceCountdown.h"

namespace game {

void registerRaceTypes(eng::TypeRegistry& registry) {
    registry.add<GameManager>("GameManager");
    registry.add<RaceCountdown>("RaceCountdown");
}

}  // namespace game
