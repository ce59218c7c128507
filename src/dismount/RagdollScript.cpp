/*
 * Switches the body from animation to physics through one helper, which collects the rigid bodies
 * anew at each call, so parts added after the start are switched as well.
 */
#include "dismount/RagdollScript.h"

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"

namespace game {

void RagdollScript::SetKinematic(bool newValue) {
    for (eng::RigidBody* body : gameObject().getComponentsInChildren<eng::RigidBody>()) body->setKinematic(newValue);
}

void RagdollScript::onStart() { SetKinematic(true); }

void RagdollScript::onFrameTick() {
    if (!engine().subsystem<eng::Input>().keyPressed(eng::Key::Space)) return;
    SetKinematic(false);
    // An enabled animator would keep writing bone poses over the simulated ones.
    gameObject().requireComponent<eng::Animator>().setEnabled(false);
}

}  // namespace game
