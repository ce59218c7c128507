/*
 * Derives the event log's path from the data folder and hands both layers the same shared_ptr, so
 * the log lives as long as either of them.
 */
#include "platform/sdk/SdkModule.h"

#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/SdkEventLog.h"
#include "platform/sdk/SocialSdk.h"

namespace eng {

void installSdks(Engine& engine) {
    const std::string& dir = engine.config().dataDir;
    auto events = std::make_shared<SdkEventLog>(
        dir.empty() ? std::string() : (std::filesystem::path(dir) / "sdk-events.jsonl").string());
    engine.addSubsystem<SocialSdk>(engine, events);
    engine.addSubsystem<AnalyticsSdk>(engine, events);
}

}  // namespace eng
