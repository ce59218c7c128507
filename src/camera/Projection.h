#pragma once
// Keeps its object on a target's position after the frame ticks, and goes when the target does.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class Projection : public eng::Component {
public:
    /// The object followed (position only; the own rotation stays).
    eng::Ref<eng::Transform> target;

    void onLateTick() override;

    static void reflect(eng::TypeBuilder<Projection>& t) { t.field("target", &Projection::target); }
};

}  // namespace game
