#pragma once
// Spins its object about the world y axis at 100 degrees per second, keeping its tilt.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace game {

class Rotate : public eng::Component {
public:
    void onStart() override;
    void onFrameTick() override;

private:
    /// World Euler angles taken before the first frame; only y advances, without wrapping.
    eng::Vec3 angle{0.0f};
};

}  // namespace game
