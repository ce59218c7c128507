#include "runners/Player.h"

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiRect.h"  // Joystick.h needs it complete for its reflect()
#include "ragdoll/RagdollHelper.h"

namespace game {

void Player::reflect(eng::TypeBuilder<Player>& t) {
    t.field("Playername", &Player::Playername)
        .field("PlayerColor", &Player::PlayerColor)
        .field("_rag", &Player::_rag)
        .field("Distance", &Player::Distance)
        .field("obs", &Player::obs)
        .field("_Joy", &Player::_Joy)
        .field("speed", &Player::speed)
        .field("_anim", &Player::_anim)
        .field("isCompleted", &Player::isCompleted)
        .field("_pos", &Player::_pos)
        .field("Projection", &Player::Projection);
}

void Player::onEnable() { transform().setPosition(_pos->position()); }

void Player::onStart() { _anim = gameObject().getComponent<eng::Animator>(); }

void Player::onEarlyTick() {
    const float h = _Joy->Horizontal();
    const float dt = static_cast<float>(engine().time().deltaTime());
    // Lying as a ragdoll the runner crawls: its first child moves, at two thirds of the speed.
    float dx = 0;
    eng::Transform* moved = &transform();
    if (!_rag->ragdolled()) {
        dx = h * speed * dt;
    } else {
        dx = h * (speed / 1.5f) * dt;
        moved = &transform().child(0);
    }
    movement = eng::Vec3(dx, 0.0f, 0.0f);
    moved_ = moved;
    moved->translate(eng::Vec3(dx, 0.0f, 0.0f));
}

void Player::onFrameTick() {
    const bool ragdolled = _rag->ragdolled();
    if (ragdolled && !Projection->activeInHierarchy()) Projection->setActive(true);
    else if (!ragdolled && Projection->activeInHierarchy()) Projection->setActive(false);

    const float h = _Joy->Horizontal();
    const bool deflected = h > 0.0f || h < 0.0f;
    if (deflected && !_anim->GetBool("Running")) _anim->SetBool("Running", true);
    else if (!deflected && _anim->GetBool("Running")) _anim->SetBool("Running", false);

    // The step was world space, so turning after it lands where turning first would have.
    if (eng::math::length(movement) > 0.0f && !eng::math::approxEqual(movement, eng::Vec3(0.0f)))
        moved_->setRotation(eng::math::lookRotation(movement, eng::math::kUp));
}

void Player::onDisable() {
    // At scene teardown the animator may already be gone; there is nothing left to stop then.
    if (auto* anim = _anim.tryGet()) anim->SetBool("Running", false);
}

}  // namespace game
