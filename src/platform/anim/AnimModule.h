#pragma once
// The animation library's entry points for the program: component types and the subsystem.
namespace eng {

class Engine;
class TypeRegistry;
class Animation;

/// Adds the animator component class.
void registerAnimTypes(TypeRegistry& registry);
/// Adds the Animation subsystem and the loaders of clips and controllers.
Animation& installAnimation(Engine& engine);

}  // namespace eng
