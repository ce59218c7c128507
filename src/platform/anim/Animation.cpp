#include "platform/anim/Animation.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"

namespace eng {

void Animation::add(Animator& animator) { animators_.emplace_back(&animator); }

void Animation::onAnimate(Engine& engine) {
    const auto dt = static_cast<float>(engine.time().deltaTime());
    // Index loop: an animator's fault must not stop the others, and none is added meanwhile.
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].tryGet();
        if (!a || !a->isActiveAndEnabled()) continue;
        engine.dispatch(*a, "onAnimate", [&] { a->update(dt); });
    }
}

void Animation::onComponentRemoved(Component& component) {
    std::erase_if(animators_, [&](const Ref<Animator>& r) { return r.raw() == &component || !r.alive(); });
}

}  // namespace eng
