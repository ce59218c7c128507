#include "camera/MultiplayerTargetCamera.h"

#include "platform/core/Engine.h"
#include "race/RaceView.h"

namespace game {

eng::Ref<MultiplayerTargetCamera> MultiplayerTargetCamera::_instance;

void MultiplayerTargetCamera::onCreate() { _instance = this; }

bool MultiplayerTargetCamera::framingCentre(const std::vector<eng::Ref<eng::Transform>>& group, eng::Vec3& centre) {
    if (group.empty()) return false;
    if (group.size() == 1) {
        centre = group[0]->position();
        return true;
    }
    // The box centre, not the mean: a straggler does not drag the view towards itself.
    eng::Bounds box{group[0]->position(), eng::Vec3(0.0f)};
    // With x at 0, 1 and 10 the box centre is 5, while the mean would be about 3.7.
    for (const auto& t : group) box.encapsulate(t->position());
    centre = box.center;
    return true;
}

void MultiplayerTargetCamera::onLateTick() {
    if (targets.empty()) return;
    // Without a race controller there is no phase to frame: the camera stays where it is.
    const RaceView* race = engine().findProvided<RaceView>();
    if (!race) return;
    const bool over = race->isRaceOver();
    eng::Vec3 centre;
    if (!framingCentre(over ? targetsCamera : targets, centre)) return;
    const eng::Vec3 desired = centre + (over ? ZoomOffset : offset);
    const float dt = static_cast<float>(engine().time().deltaTime());
    transform().setPosition(eng::math::smoothDamp(transform().position(), desired, velocity, smotthetime, dt));
    if (over) transform().setRotation(eng::math::euler(Rot));
}

}  // namespace game
