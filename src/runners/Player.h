#pragma once
// The player's runner: steps sideways with the joystick, faces the way it steps, drives the run
// animation and shows its projection object while it lies as a ragdoll. The step is taken before
// the frame's physics steps, so that they see where the stick put the runner; the rest follows
// them in the frame tick.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"
#include "ragdoll/RunnerIdentity.h"

namespace eng {
class Joystick;
class Animator;
}  // namespace eng

namespace game {

class RagdollHelper;

class Player : public eng::Component, public RunnerIdentity {
public:
    /// Name on the result panels.
    std::string Playername;
    /// Tint of the player's row on the result panels.
    eng::Color PlayerColor;
    /// The runner's ragdoll state machine.
    eng::Ref<RagdollHelper> _rag;
    /// Distance from the start point, written by the race controller.
    float Distance = 0;
    /// Two objects the race end swaps on a win (element 0 off, element 1 on).
    std::vector<eng::Ref<eng::GameObject>> obs;
    /// The on-screen joystick; only its horizontal axis is read.
    eng::Ref<eng::Joystick> _Joy;

private:
    eng::Vec3 movement{0.0f};
    // What this frame's step moved: the runner, or its first child while it lies as a ragdoll.
    eng::Ref<eng::Transform> moved_;

public:
    /// Sideways speed at full deflection, units per second.
    float speed = 0;
    /// The animator on the runner's own object, looked up before the first frame.
    eng::Ref<eng::Animator> _anim;
    /// Set by the race controller when the player finishes.
    bool isCompleted = false;
    /// Start point, assigned by the race controller before it enables the component.
    eng::Ref<eng::Transform> _pos;
    /// Object that is active exactly while the runner is ragdolled.
    eng::Ref<eng::GameObject> Projection;

    /// The last frame's step (dx, 0, 0).
    const eng::Vec3& lastMovement() const { return movement; }

    void onEnable() override;
    void onStart() override;
    /// The sideways step, before the physics steps.
    void onEarlyTick() override;
    /// The projection object, the run animation and the facing, after them.
    void onFrameTick() override;
    void onDisable() override;

    static void reflect(eng::TypeBuilder<Player>& t);

    bool isPlayersRunner() const override { return true; }
    int32_t computerNumber() const override { throw eng::NullReference("the player's runner has no AInumber"); }
};

}  // namespace game
