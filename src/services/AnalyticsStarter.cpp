#include "services/AnalyticsStarter.h"

#include "platform/core/Engine.h"
#include "platform/sdk/AnalyticsSdk.h"

namespace game {

void AnalyticsStarter::onStart() {
    // Once per run: the menu that holds this can be opened again.
    auto& sdk = engine().subsystem<eng::AnalyticsSdk>();
    if (!sdk.initStarted()) sdk.initialize();
}

}  // namespace game
