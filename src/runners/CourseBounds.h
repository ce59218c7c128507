#pragma once
// Keeps a runner on the course: its tracked transform stays within minX..maxX of world x and
// minZ..maxZ of world z. Standing or running, the runner's root is moved back by what the tracked
// transform is over (the sideways step and the run move the root); lying as a ragdoll, physics
// owns the tracked body part, and that part itself is put back (a crawling runner's steps move
// it, not the root). A runner held at the far end is never stopped here: its smoothed progress bar
// may fill only some time after it got there (the faster it ran, the later), and only a running
// runner is recorded as arrived when it does. One the race controller does not record (runner 3
// once bar 2 is full) runs on against the end, as the controller leaves it.
//
// Past `narrowFromZ` the course may narrow, like a finish chute, to `narrowHalfWidth` either side
// of the middle at `narrowToZ` and beyond. A runner pressing into the slanted side is put back
// square to it, so it slides along it slowly rather than gliding in at full speed: progress is
// the straight distance from the start, and the chute keeps a runner that hugs a side from
// reaching the finish sooner than one that runs straight at it.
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
    /// The narrowing: from the full width at narrowFromZ to +-narrowHalfWidth at narrowToZ (0: none).
    float narrowFromZ = 0;
    float narrowToZ = 0;
    float narrowHalfWidth = 0;

    void onFrameTick() override;

    /// Where on the course a point may lie, as the nearest such point (y unchanged).
    eng::Vec3 keep(eng::Vec3 p) const;
    /// The allowed x range at z: {lowest, highest}.
    eng::Vec2 rangeAt(float z) const;

    static void reflect(eng::TypeBuilder<CourseBounds>& t);
};

}  // namespace game
