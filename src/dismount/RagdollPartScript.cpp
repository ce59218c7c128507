#include "dismount/RagdollPartScript.h"

#include <string>

#include "dismount/StairDismount.h"
#include "platform/core/Engine.h"
#include "platform/physics/Contact.h"
#include "platform/render/TextMesh.h"

namespace game {

void RagdollPartScript::reflect(eng::TypeBuilder<RagdollPartScript>& t) {
    t.field("mainScript", &RagdollPartScript::mainScript);
}

void RagdollPartScript::onContactBegin(const eng::Contact& contact) {
    // Limbs of one character knock together all the time; only the world scores.
    if (&transform().root() == &contact.transform().root()) return;
    const float v = eng::math::length(contact.relativeVelocity);
    if (!(v > 4.0f)) return;
    // A tunnelling body can report any speed: points and score stop at the largest int.
    const int points = eng::math::addSaturated(0, static_cast<long long>(eng::math::roundToEven(v)) * 100);
    StairDismount& main = *mainScript;
    main.score = eng::math::addSaturated(main.score, points);

    eng::GameObject& number = engine().instantiate(*main.scoreTextTemplate);
    number.requireComponent<eng::TextMesh>().text = std::to_string(points);
    number.transform().setPosition(transform().position());
    number.transform().translateLocal({0.0f, 1.0f, 0.0f});
}

}  // namespace game
