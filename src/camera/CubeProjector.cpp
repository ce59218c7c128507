#include "camera/CubeProjector.h"

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

namespace game {

void CubeProjector::onStart() {
    eng::Camera* camera = eng::Camera::main(engine());
    if (!camera) throw eng::NullReference("no main camera");
    camera->depthTextureMode |= eng::Camera::Depth;
}

void CubeProjector::onFrameTick() {
    const float s = gameObject().requireComponent<eng::BoxCollider>().size.x;
    m_size = s * 0.5f;
    m_nearClip = s * -0.5f;
    m_farClip = s * 0.5f;
    m_aspect = 1.0f;
    const eng::Mat4 projection =
        eng::math::ortho(-m_size * m_aspect, m_size * m_aspect, -m_size, m_size, m_nearClip, m_farClip);
    m_worldToProjector = projection * transform().worldToLocalMatrix();
    gameObject().requireComponent<eng::MeshRenderer>().sharedMaterial().setMatrix("_WorldToProjector",
                                                                                  m_worldToProjector);
}

}  // namespace game
