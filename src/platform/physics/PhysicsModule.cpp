/*
 * Hooks physics into an engine: component classes and the trigger message are registered by name
 * in a TypeRegistry, while a single PhysicsWorld is created as an engine subsystem the first time
 * it is requested.
 */
#include "platform/physics/PhysicsModule.h"

#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {

void registerPhysicsTypes(TypeRegistry& registry) {
    registry.add<RigidBody>("RigidBody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<ConeTwistJoint>("ConeTwistJoint");
    registry.add<HingeJoint>("HingeJoint");
    // sendMessage("OnTriggerEnter", collider) reaches the trigger hook of every receiver.
    registry.addBuiltinMessage("OnTriggerEnter", Component::kTriggerEnter, [](Component& c, const MessageArg& arg) {
        auto* p = std::get_if<Component*>(&arg);
        // A null Component pointer also casts to null, so a wrong argument type, a null and a
        // component that is no collider all end in the same exception before the hook runs.
        auto* col = p ? dynamic_cast<Collider*>(*p) : nullptr;
        if (!col) throw std::invalid_argument("OnTriggerEnter needs a collider argument");
        c.onTriggerEnter(*col);
    });
}

PhysicsWorld& installPhysics(Engine& engine) {
    if (auto* w = engine.findSubsystem<PhysicsWorld>()) return *w;
    return engine.addSubsystem<PhysicsWorld>(engine);
}

}  // namespace eng
