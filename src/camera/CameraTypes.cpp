/*
 * Enters the camera library's component classes in the type registry, each under a string equal to
 * its class name.
 */
#include "camera/CameraTypes.h"

#include "camera/FramingProxy.h"
#include "camera/HideObject.h"
#include "camera/HitZoom.h"
#include "camera/MultiplayerTargetCamera.h"
#include "camera/PresentationTypes.h"
#include "camera/TrafficWarning.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

void registerCameraTypes(eng::TypeRegistry& registry) {
    registry.add<MultiplayerTargetCamera>("MultiplayerTargetCamera");
    registry.add<HideObject>("HideObject");
    registry.add<FramingProxy>("FramingProxy");
    registry.add<HitZoom>("HitZoom");
    registry.add<TrafficWarning>("TrafficWarning");
    // The presentation classes are added to the same registry by their own function, after the
    // five above.
    registerPresentationTypes(registry);
}

}  // namespace game
