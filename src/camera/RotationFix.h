#pragma once
// Holds its object's world rotation at the identity whatever its parent does (labels, markers).
#include "platform/core/Component.h"

namespace game {

class RotationFix : public eng::Component {
public:
    void onFrameTick() override;
};

}  // namespace game
