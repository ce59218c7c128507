#pragma once
// The states of a runner's ragdoll switch.
#include <cstdint>

namespace game {

/// Who drives the skeleton.
enum class RagdollState : int32_t {
    /// The animator drives the skeleton; bone rigid bodies are kinematic.
    animated = 0,
    /// Physics drives the skeleton; the animator is disabled.
    ragdolled = 1,
    /// The animator drives again and each late tick pulls the bones from the snapshot towards it.
    blendToAnim = 2,
};

}  // namespace game
