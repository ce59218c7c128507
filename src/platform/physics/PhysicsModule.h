#pragma once
// The physics library's entry points for the program: component types and the world subsystem.
namespace eng {

class Engine;
class TypeRegistry;
class PhysicsWorld;

/// Adds the rigid body, collider and joint classes and the built-in "OnTriggerEnter" message.
void registerPhysicsTypes(TypeRegistry& registry);
/// Adds the PhysicsWorld subsystem to the engine (once) and returns it.
PhysicsWorld& installPhysics(Engine& engine);

}  // namespace eng
