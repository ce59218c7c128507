#pragma once
// Position, rotation and scale of a scene object in its parent's frame, with cached world values.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

class GameObject;
class Transform;

/// Told when a transform's world pose changes (its own write or an ancestor's) or its object's
/// layer changes, so that a cache of either is refreshed only when needed.
class TransformListener {
public:
    virtual void transformChanged(Transform& t) = 0;

protected:
    ~TransformListener() = default;
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    /// Parent, or nullptr for a root.
    Transform* parent() const { return parent_; }
    /// Re-parents; keeps the world pose when worldPositionStays, else keeps the local values.
    void setParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    /// Child by index; throws std::out_of_range outside 0..childCount-1.
    Transform& child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    /// Topmost ancestor (itself for a root).
    Transform& root();
    /// True when this is ancestor or a descendant of it (itself included).
    bool isChildOf(const Transform& ancestor) const;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& r);
    void setLocalScale(const Vec3& s);
    /// Takes the other transform's local position, rotation and scale bit for bit.
    void copyLocalFrom(const Transform& other);
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(math::euler(degrees)); }
    void setLocalPose(const Vec3& p, const Quat& r);

    Vec3 position() const;
    Quat rotation() const;
    /// World scale, ignoring shear.
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
    void setPosition(const Vec3& p);
    void setRotation(const Quat& r);
    void setEulerAngles(const Vec3& degrees) { setRotation(math::euler(degrees)); }
    void setPositionAndRotation(const Vec3& p, const Quat& r);

    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 up() const { return rotation() * math::kUp; }
    Vec3 right() const { return rotation() * math::kRight; }

    /// Moves by a vector in world space.
    void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
    /// Moves by a vector along the object's own axes.
    void translateLocal(const Vec3& delta) { setPosition(position() + rotation() * delta); }
    /// Turns +z towards target with the given world up.
    void lookAt(const Vec3& target, const Vec3& worldUp = math::kUp);

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;

    /// Increases every time the world pose changes (own write or an ancestor's); physics and
    /// renderers compare it to see whether code moved the object.
    uint64_t changeStamp() const;
    /// Registers a listener (once each); it must be removed before it goes away.
    void addListener(TransformListener& l);
    void removeListener(TransformListener& l);

private:
    friend class GameObject;
    friend class Engine;
    void markDirty();
    void markChildren();
    void notifyListeners();
    void countListeners(int delta);
    void updateWorld() const;
    void detachFromParent();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};

    mutable bool dirty_ = true;
    mutable Vec3 worldPosition_{0.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1.0f};
    mutable Mat4 localToWorld_{1.0f};
    // The counter at this transform's own last write; an ancestor's write counts through
    // changeStamp(), so a write marks only what is not dirty already.
    uint64_t stamp_ = 0;
    std::vector<TransformListener*> listeners_;
    int listenersBelow_ = 0;  // listeners here and in the subtree: they hear of every write above
};

}  // namespace eng
