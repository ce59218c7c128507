/*
 * Rewrites the animator's root motion flag every frame, so a value set elsewhere lasts only until
 * the next tick.
 */
#include "runners/GetUpInPlace.h"

#include "platform/anim/Animator.h"
#include "ragdoll/RagdollHelper.h"

namespace game {

void GetUpInPlace::reflect(eng::TypeBuilder<GetUpInPlace>& t) {
    t.field("_rag", &GetUpInPlace::_rag).field("_anim", &GetUpInPlace::_anim);
}

void GetUpInPlace::onFrameTick() { _anim->applyRootMotion = !_rag->ragdolled(); }

}  // namespace game
