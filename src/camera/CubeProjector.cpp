#include "camera/CubeProjector.h"

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

namespace game {

void CubeProjector::onStart() {
    eng::Camera* camera = eng::Camera::main(engine());
    if (!camera) throw eng::NullReference("no main camera");
    camera->depthTextureMode |= eng::Camera::Depth;
}

void CubeProjector::onFrameTick() {
    // The matrix only shows in a drawn picture: where nothing is ever drawn it is not worked out.
    if (const auto* r = engine().findSubsystem<eng::Renderer>(); !r || !r->drawing()) return;
    // Its own components are looked up again only when some hierarchy changed shape.
    const uint64_t structure = engine().structureStamp();
    if (!box_ || structure != structure_) box_ = &gameObject().requireComponent<eng::BoxCollider>();
    const float s = box_->size.x;
    m_size = s * 0.5f;
    m_nearClip = s * -0.5f;
    m_farClip = s * 0.5f;
    m_aspect = 1.0f;
    // The same box at the same pose gives the same matrix: it is worked out again only on a change.
    const uint64_t moved = transform().changeStamp();
    if (!matrixValid_ || moved != matrixStamp_ || s != matrixSize_) {
        const eng::Mat4 projection =
            eng::math::ortho(-m_size * m_aspect, m_size * m_aspect, -m_size, m_size, m_nearClip, m_farClip);
        m_worldToProjector = projection * transform().worldToLocalMatrix();
        matrixValid_ = true;
        matrixStamp_ = moved;
        matrixSize_ = s;
    }
    if (!renderer_ || structure != structure_) renderer_ = &gameObject().requireComponent<eng::MeshRenderer>();
    structure_ = structure;
    renderer_->sharedMaterial().setMatrix("_WorldToProjector", m_worldToProjector);
}

}  // namespace game
