/*
 * Reads the key when initialize() is called, but settles success in a queued callback that
 * SdkLayer::onInput runs.
 */
#include "platform/sdk/AnalyticsSdk.h"

#include "platform/core/Engine.h"

namespace eng {

AnalyticsSdk::AnalyticsSdk(Engine& engine, std::shared_ptr<SdkEventLog> events)
    : SdkLayer(engine, std::move(events), "Analytics SDK", "analytics") {}

void AnalyticsSdk::initialize() {
    if (!startInit("initialise")) return;
    // Only whether a key exists is captured, so the key itself cannot reach the log.
    const bool hasKey = !settings_.value(engine_, "AnalyticsKey").empty();
    queue_.later([this, hasKey] {
        initialized_ = hasKey;
        record("initialise", {{"ok", initialized_}});
        if (initialized_) engine_.log().info("Analytics SDK: initialised");
        else engine_.log().warning("Analytics SDK: not initialised (no key in the settings)");
    });
}

}  // namespace eng
