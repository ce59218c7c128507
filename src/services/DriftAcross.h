#pragma once
// Moves its UI rect across the screen at a steady speed, and once it has gone past `toX` brings
// it back in at `fromX`: the menu's cars driving along its road.
#include "platform/core/Component.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class DriftAcross : public eng::Component {
public:
    /// Canvas pixels per second along x (negative: to the left).
    float speed = 120;
    /// The anchored x it comes back in at, and the one past which it goes.
    float fromX = -200;
    float toX = 900;

    void onFrameTick() override;

    static void reflect(eng::TypeBuilder<DriftAcross>& t) {
        t.field("speed", &DriftAcross::speed).field("fromX", &DriftAcross::fromX).field("toX", &DriftAcross::toX);
    }
};

}  // namespace game
