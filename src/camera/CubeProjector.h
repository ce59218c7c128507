#pragma once
// Turns its own box collider into a cubic orthographic projection volume: every frame it hands
// the matrix from world space into that volume's -1..1 cube to its shared material as
// "_WorldToProjector", and it asks the main camera for the scene depth that the projector shader
// reads.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {
class BoxCollider;
class MeshRenderer;
}  // namespace eng

namespace game {

class CubeProjector : public eng::Component {
public:
    void onStart() override;
    void onFrameTick() override;

private:
    // Recomputed every frame from the box's x size; only x counts, so the volume is a cube.
    float m_size = 0.0f;
    float m_nearClip = 0.0f;
    float m_farClip = 0.0f;
    float m_aspect = 1.0f;
    eng::Mat4 m_worldToProjector{1.0f};
    // Its box and renderer, found at the engine's structure stamp structure_.
    eng::BoxCollider* box_ = nullptr;
    eng::MeshRenderer* renderer_ = nullptr;
    uint64_t structure_ = 0;
    // The transform's change stamp and the box size the matrix was worked out for.
    bool matrixValid_ = false;
    uint64_t matrixStamp_ = 0;
    float matrixSize_ = 0;
};

}  // namespace game
