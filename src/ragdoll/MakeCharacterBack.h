#pragma once
// A get-up zone: a thrown runner whose tagged body part touches it gets a get-up effect copied at
// that part, and stands up if its get-up permission is already granted. A part that touched the
// zone before the permission and still lies on it counts as touching it anew once the permission
// has come and the whole runner has settled (a contact that has begun never begins again, and the
// runner would stay down for good). Waiting for it to settle keeps a thrown runner down until it
// has landed: its feet often still touch the ground when the permission comes, a quarter of a
// second into the throw.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class MakeCharacterBack : public eng::Component {
public:
    /// Effect templates: 0..2 for the AI runners numbered 1..3, 3 for the player's runner.
    std::vector<eng::Ref<eng::GameObject>> NovaEffect;

    static void reflect(eng::TypeBuilder<MakeCharacterBack>& t) {
        t.field("NovaEffect", &MakeCharacterBack::NovaEffect);
    }

    void onContactBegin(const eng::Contact& contact) override;
    /// Raises a runner resting on the zone whose permission came after its contact began.
    void onPhysicsTick() override;

    /// Speed (units per second) under which every body of a thrown runner counts as settled.
    static constexpr float kSettledSpeed = 0.3f;

private:
    /// The effect at the struck part, then the get-up step.
    void raise(eng::GameObject& struck);

    struct Resting {
        eng::Ref<eng::Collider> zone, part;
        eng::Ref<eng::GameObject> struck;
    };
    std::vector<Resting> resting_;
};

}  // namespace game
