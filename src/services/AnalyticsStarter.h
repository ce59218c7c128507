#pragma once
// Initialises the analytics SDK at start-up.
#include "platform/core/Component.h"

namespace game {

class AnalyticsStarter : public eng::Component {
public:
    /// Initialises the analytics SDK; nothing else.
    void onStart() override;
};

}  // namespace game
