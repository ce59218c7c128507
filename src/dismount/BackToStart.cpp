#include "dismount/BackToStart.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "ragdoll/RagdollHelper.h"

namespace game {

void BackToStart::onStart() {
    position_ = transform().position();
    rotation_ = transform().rotation();
    if (eng::Transform* f = follower.tryGet()) {
        followerPosition_ = f->position();
        followerRotation_ = f->rotation();
    }
}

void BackToStart::onLateTick() {
    // Only a get-up counts: the blend must have ended, or it would pull the body back down to
    // where it lay.
    if (gameObject().requireComponent<RagdollHelper>().ragdolled()) {
        down_ = true;
        return;
    }
    if (!down_) return;
    down_ = false;
    transform().setPosition(position_);
    transform().setRotation(rotation_);
    if (eng::Transform* f = follower.tryGet()) {
        f->setPosition(followerPosition_);
        f->setRotation(followerRotation_);
    }
}

}  // namespace game
