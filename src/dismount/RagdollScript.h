#pragma once
// A bare ragdoll switch: the body stays kinematic until the space bar goes down, then physics
// takes it for good and the animator stops.
#include "platform/core/Component.h"

namespace game {

class RagdollScript : public eng::Component {
public:
    void onStart() override;
    void onFrameTick() override;

private:
    /// Sets the kinematic flag of every rigid body on the active objects under this one.
    void SetKinematic(bool newValue);
};

}  // namespace game
