#include "app/Registration.h"

#include "platform/core/Engine.h"
#include "platform/reflect/TypeRegistry.h"

namespace app {

void registerAllTypes(eng::TypeRegistry& registry) {
    (void)registry;
    // Each library adds its classes here through its own register function.
}

void installSubsystems(eng::Engine& engine, const Options& options) {
    (void)engine;
    (void)options;
    // Each subsystem is added here in frame order.
}

}  // namespace app
