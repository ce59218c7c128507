#pragma once
// The base of the joints that tie this object's rigid body to another body (or to the world when
// connectedBody is empty). Frames are given in this body's local frame; the connected body's frame
// is taken from the poses at the moment the joint is made, so the pivots coincide then.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/TypeRegistry.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace eng {

class PhysicsWorld;

class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    /// The other body; empty ties the body to a fixed point of the world.
    Ref<RigidBody> connectedBody;
    /// Pivot in this object's local frame.
    Vec3 anchor{0.0f};
    /// Primary axis in this object's local frame (twist axis of a cone-twist, hinge axis).
    Vec3 axis{1, 0, 0};
    /// Whether the two joined bodies still collide with each other.
    bool enableCollision = false;

    /// Remakes the joint after its fields changed at run time.
    void refreshJoint();

    void onEnable() override;
    void onDisable() override;

    /// Builds the constraint between two simulated bodies; frames are in the bodies' own frames.
    virtual std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                              const btTransform& frameB) const = 0;
    /// Second basis axis of the joint frame (local), orthogonalised against axis.
    virtual Vec3 secondaryAxis() const { return {0, 1, 0}; }
    /// The simulated constraint, or nullptr while the joint waits for its bodies.
    btTypedConstraint* constraint() const { return constraint_.get(); }

protected:
    template <class T>
    static void reflectCommon(TypeBuilder<T>& t) {
        t.field("connectedBody", static_cast<Ref<RigidBody> T::*>(&Joint::connectedBody))
            .field("anchor", static_cast<Vec3 T::*>(&Joint::anchor))
            .field("axis", static_cast<Vec3 T::*>(&Joint::axis))
            .field("enableCollision", static_cast<bool T::*>(&Joint::enableCollision));
    }

private:
    friend class PhysicsWorld;
    std::unique_ptr<btTypedConstraint> constraint_;
    PhysicsWorld* world_ = nullptr;
    RigidBody* bodyA_ = nullptr;
    RigidBody* bodyB_ = nullptr;
};

}  // namespace eng
