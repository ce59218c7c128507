/*
 * Raises thrown runners that touch a zone. A contact shows the effect and tries the get-up at
 * once; if permission was still missing, the collider pair goes on a waiting list that the physics
 * tick goes through until the runner may rise, stands again or has left the zone.
 */
#include "ragdoll/MakeCharacterBack.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "ragdoll/RagdollHelprSupport.h"
#include "ragdoll/RunnerIdentity.h"

namespace game {

namespace {

// Gives null unless the runner is out of its animated state. One that is blending back still
// passes, but BackToNormal has cleared its permission, so a second waiting part cannot raise it
// again.
RagdollHelper* thrownHelper(eng::GameObject& struck) {
    auto* support = struck.getComponent<RagdollHelprSupport>();
    RagdollHelper* helper = support ? support->helper.tryGet() : nullptr;
    return helper && helper->ragdolled() ? helper : nullptr;
}

// One body above the limit is enough to fail, so a limb that still swings keeps the whole runner
// waiting.
bool settled(const RagdollHelper& helper) {
    for (const eng::RigidBody* body : helper.gameObject().getComponentsInChildren<eng::RigidBody>())
        if (glm::length(body->velocity()) > MakeCharacterBack::kSettledSpeed) return false;
    return true;
}

}  // namespace

void MakeCharacterBack::onContactBegin(const eng::Contact& contact) {
    eng::GameObject& struck = contact.gameObject.get();
    if (!struck.compareTag("Player")) return;
    auto& support = struck.requireComponent<RagdollHelprSupport>();
    RagdollHelper& helper = support.helper.get();
    if (!helper.ragdolled()) return;
    // Read before raise, because a successful get-up clears MakeItUp; read afterwards, it would
    // queue a runner that has just been raised.
    const bool allowed = helper.MakeItUp;
    raise(struck);
    if (!allowed && contact.thisCollider.alive() && contact.collider.alive())
        resting_.push_back({contact.thisCollider, contact.collider, eng::Ref<eng::GameObject>(&struck)});
}

void MakeCharacterBack::onPhysicsTick() {
    if (resting_.empty()) return;
    auto& physics = engine().subsystem<eng::PhysicsWorld>();
    // Copied: raising may end the race, and the race end may destroy this zone's own parts.
    const std::vector<Resting> list = std::move(resting_);
    // The list is rebuilt by the loop: an entry stays only if it is pushed back.
    resting_.clear();
    for (const Resting& r : list) {
        eng::GameObject* struck = r.struck.tryGet();
        const eng::Collider* zone = r.zone.tryGet();
        const eng::Collider* part = r.part.tryGet();
        RagdollHelper* helper = struck && !struck->destroyed() ? thrownHelper(*struck) : nullptr;
        // An entry whose contact has ended is dropped; touching the zone again begins a new
        // contact, which can queue it anew.
        if (!helper || !zone || !part || !physics.touching(*zone, *part)) continue;
        if (!helper->MakeItUp || !settled(*helper)) {
            resting_.push_back(r);
            continue;
        }
        raise(*struck);
    }
}

void MakeCharacterBack::raise(eng::GameObject& struck) {
    auto& support = struck.requireComponent<RagdollHelprSupport>();
    RagdollHelper& helper = support.helper.get();
    // AI runner 1 maps to index 0 and runner 3 to index 2, which leaves index 3 for the player.
    const long long index =
        helper.isPlayer
            ? 3
            : static_cast<long long>(helper.gameObject().requireComponent<RunnerIdentity>().computerNumber()) - 1;
    eng::GameObject& effect = eng::at(NovaEffect, index).get();
    const eng::Transform& at = struck.transform();
    eng::GameObject& copy = engine().instantiate(effect, at.position(), at.rotation());
    engine().destroy(copy, 2.0);
    // This call checks the permission itself, so an early contact shows the effect but leaves the
    // runner down.
    support.BackTonormal();
}

}  // namespace game
