/*
 * Hands the registry the runner components: the two runners themselves, and the CourseBounds and
 * GetUpInPlace helpers that work beside them.
 */
#include "runners/RunnerTypes.h"

#include "platform/reflect/TypeRegistry.h"
#include "runners/AIPlayer.h"
#include "runners/CourseBounds.h"
#include "runners/GetUpInPlace.h"
#include "runners/Player.h"

namespace game {

void registerRunnerTypes(eng::TypeRegistry& registry) {
    registry.add<Player>("Player");
    registry.add<AIPlayer>("AIPlayer");
    registry.add<CourseBounds>("CourseBounds");
    registry.add<GetUpInPlace>("GetUpInPlace");
}

}  // namespace game
