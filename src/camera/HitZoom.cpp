/*
 * Asks the race for its field of view every late tick and stores nothing here; an empty answer
 * writes nothing to the camera.
 */
#include "camera/HitZoom.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "race/RaceView.h"

namespace game {

void HitZoom::onLateTick() {
    const RaceView* race = engine().findProvided<RaceView>();
    if (!race) return;
    eng::Camera& camera = gameObject().requireComponent<eng::Camera>();
    if (const auto fieldOfView = race->hitZoomFieldOfView(camera)) camera.fieldOfView = *fieldOfView;
}

}  // namespace game
