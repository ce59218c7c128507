/*
 * Fetches the analytics subsystem from the engine and initialises it.
 */
#include "services/AnalyticsStarter.h"

#include "platform/core/Engine.h"
#include "platform/sdk/AnalyticsSdk.h"

namespace game {

void AnalyticsStarter::onStart() { engine().subsystem<eng::AnalyticsSdk>().initialize(); }

}  // namespace game
