#include "runners/CourseBounds.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "ragdoll/RagdollHelper.h"
#include "runners/AIPlayer.h"

namespace game {

void CourseBounds::reflect(eng::TypeBuilder<CourseBounds>& t) {
    t.field("_rag", &CourseBounds::_rag)
        .field("tracked", &CourseBounds::tracked)
        .field("minX", &CourseBounds::minX)
        .field("maxX", &CourseBounds::maxX)
        .field("minZ", &CourseBounds::minZ)
        .field("maxZ", &CourseBounds::maxZ)
        .field("standAfter", &CourseBounds::standAfter);
}

void CourseBounds::onFrameTick() {
    eng::Transform& part = *tracked;
    const eng::Vec3 p = part.position();
    const eng::Vec3 kept{std::clamp(p.x, minX, maxX), p.y, std::clamp(p.z, minZ, maxZ)};
    heldAtEnd_ = p.z >= maxZ ? heldAtEnd_ + static_cast<float>(engine().time().deltaTime()) : 0.0f;
    if (heldAtEnd_ >= standAfter)
        if (auto* ai = gameObject().getComponent<AIPlayer>(); ai && ai->enabled()) ai->setEnabled(false);
    if (kept == p) return;
    if (_rag->state == RagdollState::ragdolled) part.setPosition(kept);
    else transform().translate(kept - p);
}

}  // namespace game
