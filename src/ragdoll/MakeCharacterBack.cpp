#include "ragdoll/MakeCharacterBack.h"

#include "platform/core/Engine.h"
#include "ragdoll/RagdollHelprSupport.h"
#include "ragdoll/RunnerIdentity.h"

namespace game {

void MakeCharacterBack::onContactBegin(const eng::Contact& contact) {
    eng::GameObject& struck = contact.gameObject.get();
    if (!struck.compareTag("Player")) return;
    auto& support = struck.requireComponent<RagdollHelprSupport>();
    RagdollHelper& helper = support.helper.get();
    if (!helper.ragdolled()) return;
    const long long index =
        helper.isPlayer
            ? 3
            : static_cast<long long>(helper.gameObject().requireComponent<RunnerIdentity>().computerNumber()) - 1;
    eng::GameObject& effect = eng::at(NovaEffect, index).get();
    const eng::Transform& at = struck.transform();
    eng::GameObject& copy = engine().instantiate(effect, at.position(), at.rotation());
    engine().destroy(copy, 2.0);
    support.BackTonormal();
}

}  // namespace game
