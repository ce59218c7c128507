#pragma once
// The race camera's one writer of its field of view: after the frame ticks (the phase in which
// the camera is moved too) it gives the camera on its object the field of view that the race
// controller's hit zoom last computed for it. Until a zoom has run, and in a scene without a race,
// the camera keeps the field of view it has.
#include "platform/core/Component.h"

namespace game {

class HitZoom : public eng::Component {
public:
    void onLateTick() override;
};

}  // namespace game
