#pragma once
// A computer-controlled runner: heads for one of its lane points with an exponential approach,
// pauses on arrival for a time that shrinks with the player's level, then picks another point.
// Its point container follows it along z, so points placed ahead of the container set its pace.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/time/Sequence.h"
#include "ragdoll/RunnerIdentity.h"

namespace eng {
class Animator;
}

namespace game {

class RagdollHelper;

class AIPlayer : public eng::Component, public RunnerIdentity {
public:
    /// Name on the result panels, picked before the first frame from the list of AInumber.
    std::string Playername;
    /// Tint of the runner's row on the result panels.
    eng::Color PlayerColor;
    /// Distance from the start point, written by the race controller.
    float Distance = 0;
    /// The runner's ragdoll state machine.
    eng::Ref<RagdollHelper> _rag;

private:
    eng::Vec3 movement{0.0f};

public:
    /// The animator on the runner's own object, looked up before the first frame.
    eng::Ref<eng::Animator> _anim;
    /// Heading for a point (true) or pausing (false).
    bool isRunning = false;
    /// The children of _pos in child order, collected when enabled.
    std::vector<eng::Ref<eng::Transform>> _points;
    /// Container of the lane points; assigned by the race controller, re-centred every frame.
    eng::Ref<eng::Transform> _pos;
    /// Index into _points of the current point.
    int Point = 0;
    /// Set by the race controller when the runner finishes.
    bool isCompleted = false;
    /// The runner's number 1..3: selects the name list and the start point.
    int AInumber = 0;
    /// Name lists for AInumber 1, 2 and 3.
    std::vector<std::string> AI0NAmes{"Ragor", "Max", "Alistair", "Daxter", "Jack", "Kane"};
    std::vector<std::string> AI1NAmes{"Tia", "Rad", "Alex", "Marie", "Pauline", "Bart"};
    std::vector<std::string> AI2NAmes{"Bella", "Yuka", "Tyler", "Kim", "Hadar", "Kriti"};

    /// The facing direction while running: (point x, 0, 0).
    const eng::Vec3& facing() const { return movement; }

    /// Picks a new point at random and starts running.
    void SetPlayerPositon();
    /// The pause on arrival; its length depends on the player's level.
    eng::Sequence SOP();

    void onEnable() override;
    void onStart() override;
    void onFrameTick() override;
    /// Stops the run animation, whose root motion would otherwise carry a finished runner on.
    void onDisable() override;

    static void reflect(eng::TypeBuilder<AIPlayer>& t);

    bool isPlayersRunner() const override { return false; }
    int32_t computerNumber() const override { return AInumber; }
};

}  // namespace game
