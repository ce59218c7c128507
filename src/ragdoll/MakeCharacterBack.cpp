#include "ragdoll/MakeCharacterBack.h"

#include "platform/core/Engine.h"
#include "platform/reflect/FieldTraits.h"
#include "ragdoll/RagdollHelprSupport.h"
#include "runners/AIPlayer.h"

namespace game {

namespace {
// By registered name and a plain cast: the runner components live in a library that links after
// this one, so nothing here may need their type information.
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
int32_t aiNumberOf(eng::GameObject& runner) {
    auto* ai = eng::findComponentByName(runner, "AIPlayer");
    if (!ai) throw eng::NullReference("no AIPlayer on '" + runner.name() + "'");
    return static_cast<AIPlayer*>(ai)->AInumber;
}
}  // namespace

void MakeCharacterBack::onContactBegin(const eng::Contact& contact) {
    eng::GameObject& struck = contact.gameObject.get();
    if (!struck.compareTag("Player")) return;
    auto& support = struck.requireComponent<RagdollHelprSupport>();
    RagdollHelper& helper = support.helper.get();
    if (!helper.ragdolled()) return;
    const long long index = helper.isPlayer ? 3 : static_cast<long long>(aiNumberOf(helper.gameObject())) - 1;
    eng::GameObject& effect = eng::at(NovaEffect, index).get();
    const eng::Transform& at = struck.transform();
    eng::GameObject& copy = engine().instantiate(effect, at.position(), at.rotation());
    engine().destroy(copy, 2.0);
    support.BackTonormal();
}

}  // namespace game
