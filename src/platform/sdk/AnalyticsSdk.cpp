#include "platform/sdk/AnalyticsSdk.h"

#include "platform/core/Engine.h"
#include "platform/sdk/SdkEventLog.h"

namespace eng {

AnalyticsSdk::AnalyticsSdk(Engine& engine, std::shared_ptr<SdkEventLog> events)
    : engine_(engine), events_(std::move(events)) {}

void AnalyticsSdk::initialize() {
    if (initStarted_) {
        engine_.log().warning("Analytics SDK: initialise called again; ignored");
        return;
    }
    initStarted_ = true;
    const bool hasKey = !settings_.value(engine_, "AnalyticsKey").empty();
    queue_.later([this, hasKey] {
        initialized_ = hasKey;
        events_->record("analytics", "initialise", queue_.frame(), {{"ok", initialized_}});
        if (initialized_) engine_.log().info("Analytics SDK: initialised");
        else engine_.log().warning("Analytics SDK: not initialised (no key in the settings)");
    });
}

void AnalyticsSdk::onInput(Engine& engine) { queue_.runDue(engine.log(), "Analytics SDK"); }

void AnalyticsSdk::onSceneLoaded(Engine&, const nlohmann::json& settings) { settings_.takeSceneSettings(settings); }

}  // namespace eng
