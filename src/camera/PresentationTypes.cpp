/*
 * Pairs seven components with name strings in the caller's registry. Others of this folder, such
 * as HideObject and TrafficWarning, are not added here, so being in the folder does not register a
 * component.
 */
#include "camera/PresentationTypes.h"

#include "camera/CameraShake.h"
#include "camera/CubeProjector.h"
#include "camera/HitShake.h"
#include "camera/Projection.h"
#include "camera/Rotate.h"
#include "camera/RotationFix.h"
#include "camera/SmoothFollow.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

void registerPresentationTypes(eng::TypeRegistry& registry) {
    registry.add<CameraShake>("CameraShake");
    registry.add<HitShake>("HitShake");
    registry.add<SmoothFollow>("SmoothFollow");
    registry.add<Rotate>("Rotate");
    registry.add<Projection>("Projection");
    registry.add<CubeProjector>("CubeProjector");
    registry.add<RotationFix>("RotationFix");
}

}  // namespace game
