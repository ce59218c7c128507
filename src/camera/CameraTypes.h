#pragma once

namespace eng {
class TypeRegistry;
}

namespace game {
/// Adds every component class of the camera library (framing, occluder fading and the
/// presentation helpers).
void registerCameraTypes(eng::TypeRegistry& registry);
}  // namespace game
