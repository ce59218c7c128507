#pragma once
// The animation subsystem: evaluates every enabled animator on an active object once per frame,
// in creation order, at the frame's animation step (after timed sequences, before late ticks).
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"

namespace eng {

class Animator;

class Animation : public Subsystem {
public:
    /// Registers an animator (animators do this at creation).
    void add(Animator& animator);
    /// Animators known to the subsystem, in creation order.
    const std::vector<Ref<Animator>>& animators() const { return animators_; }

    void onAnimate(Engine& engine) override;
    void onComponentRemoved(Component& component) override;

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace eng
