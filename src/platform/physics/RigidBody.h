#pragma once
// A rigid body: the object (and the colliders on it and on children without a body of their own)
// moves under the physics world. Designer fields are plain members; the world applies changes to
// them before the next step, and the setters apply them at once.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {

class PhysicsWorld;
struct BodyState;

class RigidBody : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    /// Mass in kilograms (> 0; a body of mass 0 is treated as 1e-3).
    float mass = 1.0f;
    /// Linear drag: velocity decays as exp(-drag * t).
    float drag = 0.0f;
    /// Angular drag, as drag for the angular velocity.
    float angularDrag = 0.05f;
    bool useGravity = true;
    /// A kinematic body is moved by code (transform or setPosition) and pushes dynamic bodies.
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    /// Slower than both settle speeds (units/s, rad/s), the body's velocity is cleared at the start
    /// of every substep, so that the slow tremble contacts and joint limits give jointed bodies at
    /// rest cannot build up; gravity and contacts still act within the substep. Keep settleSpeed
    /// below one substep of gravity (about 0.065 u/s) or a body at rest could not start to fall.
    /// Either at 0 turns settling off.
    float settleSpeed = 0.0f;
    float settleAngularSpeed = 0.0f;
    /// The body may sleep once it has been slower than both sleep speeds for sleepDelay seconds
    /// (at most 2); a group of bodies joined by joints or touching sleeps when all of them may.
    float sleepSpeed = 0.8f;
    float sleepAngularSpeed = 1.0f;
    float sleepDelay = 2.0f;

    static void reflect(TypeBuilder<RigidBody>& t);

    /// Adds a force (Force, Acceleration: over the next step) or a momentary push (Impulse,
    /// VelocityChange: at once) through the centre of mass.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Adds a torque in world axes, with the same modes as addForce.
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    /// Linear velocity in world units per second.
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    /// Angular velocity in radians per second about world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);

    /// The body's position (the object's world position as the simulation has it).
    Vec3 position() const;
    /// Teleports the body (and its object) to a world position.
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& r);

    void setKinematic(bool on);
    void setUseGravity(bool on);
    void setConstraints(RigidbodyConstraints c);

    /// Whether the simulation has put the body to sleep.
    bool isSleeping() const;
    void sleep();

    void onEnable() override;
    void onDisable() override;

    /// Engine-internal simulation state (null while the body is not in a world).
    BodyState* state() const { return state_.get(); }

private:
    friend class PhysicsWorld;
    void setPose(const Vec3& p, const Quat& r);
    void applyNow();
    std::unique_ptr<BodyState> state_;
    PhysicsWorld* world_ = nullptr;
};

/// Constraints in content: a bit mask, or a list of flag names such as ["FreezePositionY"].
template <>
struct FieldTraits<RigidbodyConstraints, void> {
    static void read(const Json& j, RigidbodyConstraints& v, LoadContext&) {
        if (j.is_number_integer()) {
            v = static_cast<RigidbodyConstraints>(j.get<uint32_t>()) & RigidbodyConstraints::FreezeAll;
            return;
        }
        if (!j.is_array()) throwWrongType("a bit mask or a list of constraint names", j);
        RigidbodyConstraints out = RigidbodyConstraints::None;
        for (const auto& e : j) {
            auto c = e.is_string() ? constraintByName(e.get<std::string>()) : std::nullopt;
            if (!c) throwWrongType("a constraint name such as \"FreezePositionY\"", e);
            out |= *c;
        }
        v = out;
    }
    static void copy(const RigidbodyConstraints& s, RigidbodyConstraints& d, const CopyContext&) { d = s; }
};

}  // namespace eng
