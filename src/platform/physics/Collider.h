#pragma once
// The base of the collider shapes. A collider belongs to the nearest rigid body on its object or
// an ancestor (joining that body's compound shape); without one it is static. A trigger reports
// entries instead of pushing.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"

class btCollisionShape;

namespace eng {

class PhysicsWorld;
class RigidBody;
struct ColliderState;

class Collider : public Component, public TransformListener {
public:
    Collider();
    ~Collider() override;

    /// A trigger reports onTriggerEnter to both parties and never pushes.
    bool isTrigger = false;
    /// Centre of the shape in the object's local frame.
    Vec3 center{0.0f};

    /// World-space axis-aligned bounds of the shape (from the transform when not in a world).
    Bounds bounds() const;
    /// The body this collider moves with, or nullptr for a static collider.
    RigidBody* attachedRigidbody() const;
    /// Marks the shape for rebuilding after its size fields changed at run time.
    void refreshShape();

    void onEnable() override;
    void onDisable() override;

    /// Builds the shape for a world scale; engine-internal.
    virtual std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const = 0;
    /// Local-frame half sizes of the unscaled shape's box, around center.
    virtual Vec3 localExtents() const = 0;
    /// Half sizes of the shape's box under a world scale, in the object's axes.
    virtual Vec3 scaledExtents(const Vec3& scale) const { return localExtents() * glm::abs(scale); }
    ColliderState* state() const { return state_.get(); }
    /// A static collider's world takes note of it for the next step.
    void transformChanged(Transform& t) override;

protected:
    /// Adds the fields every collider shares (call from each shape's reflect).
    template <class T>
    static void reflectCommon(TypeBuilder<T>& t) {
        t.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
            .field("center", static_cast<Vec3 T::*>(&Collider::center));
    }

private:
    friend class PhysicsWorld;
    std::unique_ptr<ColliderState> state_;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace eng
