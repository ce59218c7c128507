/*
 * Turns a contact with a tagged runner part into a throw. While the race is undecided, one hit
 * sets isTouch, switches the box collider off and freezes the height; a timed sequence later
 * re-enables the collider and clears the flag, so the next hit can count.
 */
#include "ragdoll/Car.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "ragdoll/RaceHooks.h"
#include "ragdoll/RagdollHelprSupport.h"
#include "ragdoll/RunnerIdentity.h"

namespace game {

void Car::onContactBegin(const eng::Contact& contact) {
    eng::GameObject& struck = contact.gameObject.get();
    if (isTouch || !struck.compareTag("Player")) return;
    eng::Transform& self = transform();
    // Once the race is decided, every hit throws at half strength and skips the touch lock, since
    // no sequence is started here to release it.
    if (engine().provided<RaceHooks>().isRaceOver()) {
        struck.requireComponent<RagdollHelprSupport>().MakeItRagdoll(self.forward(), self.up(), Force, false, true);
        return;
    }
    const auto* runner = struck.getComponent<RunnerIdentity>();
    const bool isPlayerHit = runner && runner->isPlayersRunner();
    isTouch = true;
    const eng::Vec3 n = eng::math::normalized(struck.transform().position() - self.position());
    // Only the world z share of the direction counts: an offset of (3, 0, 4) normalizes to z 0.8
    // and is in front, while (4, 0, 0.1) gives about 0.025 and is not.
    const bool isfront = isFront(n);
    gameObject().requireComponent<eng::BoxCollider>().setEnabled(false);
    gameObject().requireComponent<eng::RigidBody>().setConstraints(eng::RigidbodyConstraints::FreezePositionY);
    struck.requireComponent<RagdollHelprSupport>().MakeItRagdoll(self.forward(), self.up(), Force, isPlayerHit,
                                                                 isfront);
    startSequence(OnBoxCollider());
}

eng::Sequence Car::OnBoxCollider() {
    co_await eng::waitSeconds(0.1);
    gameObject().requireComponent<eng::BoxCollider>().setEnabled(true);
    gameObject().requireComponent<eng::RigidBody>().setConstraints(~eng::RigidbodyConstraints::FreezePositionY);
    isTouch = false;
}

}  // namespace game
