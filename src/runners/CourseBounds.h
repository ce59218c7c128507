#pragma once
// Keeps a runner on the course: its tracked transform stays within minX..maxX of world x and
// minZ..maxZ of world z. Standing or running, the runner's root is moved back by what the tracked
// transform is over (the sideways step and the run move the root); lying as a ragdoll, physics
// owns the tracked body part, and that part itself is put back (a crawling runner's steps move
// it, not the root).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class RagdollHelper;

class CourseBounds : public eng::Component {
public:
    /// The runner's ragdoll state machine.
    eng::Ref<RagdollHelper> _rag;
    /// The runner's tracked transform, which is kept in range.
    eng::Ref<eng::Transform> tracked;
    /// World x range of the tracked transform.
    float minX = 0;
    float maxX = 0;
    /// World z range of the tracked transform.
    float minZ = 0;
    float maxZ = 0;

    void onFrameTick() override;

    static void reflect(eng::TypeBuilder<CourseBounds>& t);
};

}  // namespace game
