/*
 * Registers the service components under fixed name strings.
 */
#include "services/ServiceTypes.h"

#include "platform/reflect/TypeRegistry.h"
#include "services/AnalyticsStarter.h"
#include "services/DriftAcross.h"
#include "services/Facbook_Plugin.h"
#include "services/MainMenu.h"
#include "services/OpenScene.h"

namespace game {

void registerServiceTypes(eng::TypeRegistry& registry) {
    // Each string stands apart from the C++ name, so renaming a class leaves its key as it was.
    registry.add<MainMenu>("MainMenu");
    registry.add<Facbook_Plugin>("Facbook_Plugin");
    registry.add<AnalyticsStarter>("AnalyticsStarter");
    registry.add<OpenScene>("OpenScene");
    registry.add<DriftAcross>("DriftAcross");
}

}  // namespace game
