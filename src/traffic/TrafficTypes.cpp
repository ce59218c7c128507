/*
 * Binds each traffic component class to a string name in the type registry; the names match the
 * class names exactly.
 */
#include "traffic/TrafficTypes.h"

#include "platform/reflect/TypeRegistry.h"
#include "traffic/DontGoThroughThings.h"
#include "traffic/SimpleCar.h"
#include "traffic/TarfficeManager.h"
#include "traffic/Waypoints.h"

namespace game {

void registerTrafficTypes(eng::TypeRegistry& registry) {
    registry.add<Waypoints>("Waypoints");
    registry.add<SimpleCar>("SimpleCar");
    registry.add<DontGoThroughThings>("DontGoThroughThings");
    registry.add<TarfficeManager>("TarfficeManager");
}

}  // namespace game
