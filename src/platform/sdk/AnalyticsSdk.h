#pragma once
// The analytics SDK layer: initialisation. This desktop implementation completes it at the next
// frame (never inside the call) and records it in the SDK event log. The key ("AnalyticsKey") is
// a setting and is never logged.
#include <memory>

#include "platform/sdk/SdkLayer.h"

namespace eng {

class AnalyticsSdk : public SdkLayer {
public:
    AnalyticsSdk(Engine& engine, std::shared_ptr<SdkEventLog> events);

    /// Starts initialisation; it ends at the next frame, successfully when a key is configured.
    /// A second call is ignored with a log line.
    void initialize();
};

}  // namespace eng
