#pragma once
// The analytics SDK layer: initialisation. This desktop implementation completes it at the next
// frame (never inside the call) and records it in the SDK event log. The key ("AnalyticsKey") is
// a setting and is never logged.
#include <memory>

#include "platform/core/Subsystem.h"
#include "platform/sdk/SdkQueue.h"
#include "platform/sdk/SdkSettings.h"

namespace eng {

class Engine;
class SdkEventLog;

class AnalyticsSdk : public Subsystem {
public:
    AnalyticsSdk(Engine& engine, std::shared_ptr<SdkEventLog> events);

    /// Starts initialisation; it ends at the next frame, successfully when a key is configured.
    /// A second call is ignored with a log line.
    void initialize();
    /// True once initialisation has ended successfully.
    bool isInitialized() const { return initialized_; }

    SdkEventLog& events() { return *events_; }

    void onInput(Engine& engine) override;
    void onSceneLoaded(Engine& engine, const nlohmann::json& settings) override;

private:
    Engine& engine_;
    std::shared_ptr<SdkEventLog> events_;
    SdkSettings settings_;
    SdkQueue queue_;
    bool initStarted_ = false;
    bool initialized_ = false;
};

}  // namespace eng
