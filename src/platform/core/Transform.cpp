/*
 * Stores the local position, rotation and scale and derives world values from them on demand. A
 * write stamps the transform, marks it and its subtree dirty and tells the listeners found there.
 * The next world read goes through updateWorld(), which refreshes dirty ancestors first and then
 * caches the result. The listener counts must follow every change of parent, because the dirty
 * walk uses them to decide which branches it may skip.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/core/Engine.h"

namespace eng {

namespace {
// One counter serves all transforms, so stamps from different transforms can be compared: the
// larger one is the later write.
uint64_t gStampCounter = 0;
}  // namespace

Transform& Transform::child(int index) const {
    if (index < 0 || index >= childCount())
        throw std::out_of_range("child " + std::to_string(index) + " of a transform with " +
                                std::to_string(childCount()) + " children");
    return *children_[static_cast<size_t>(index)];
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::detachFromParent() {
    if (!parent_) return;
    // The counts come off while parent_ still leads to the old ancestors. With 3 listeners in this
    // subtree, each of those ancestors loses 3.
    if (listenersBelow_ != 0) parent_->countListeners(-listenersBelow_);
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so passing this transform is refused too, and the throw
    // comes before anything has changed.
    for (Transform* t = newParent; t; t = t->parent_)
        if (t == this) throw std::invalid_argument("a transform cannot become its own descendant");
    // Read before the detach, while the old parent still defines them.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    detachFromParent();
    owner_->engine().structureChanged();
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
        if (listenersBelow_ != 0) parent_->countListeners(listenersBelow_);
    }
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->inverseTransformPoint(wp);
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
            Vec3 ps = parent_->lossyScale();
            // Divides out the new parent's scale: a world scale of 6 under a parent scale of 2
            // becomes 3. An axis where the parent has 0 gets 0 instead of a division by zero.
            localScale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed even when the local values stay, as the world pose now depends on another chain. The
    // fresh stamp also keeps changeStamp() rising: leaving a parent stamped 9 with an own stamp of
    // 5 would otherwise drop it.
    markDirty();
}

void Transform::markDirty() {
    stamp_ = ++gStampCounter;
    dirty_ = true;
    if (!listeners_.empty()) notifyListeners();
    markChildren();
}

void Transform::markChildren() {
    // A dirty transform has a dirty subtree (a read cleans the ancestors first), and the stamps
    // below follow this write through changeStamp(): there only listeners still need telling.
    for (Transform* c : children_) {
        // Of ten writes with no read between them, the first walks a listener-free subtree and the
        // other nine stop at the direct children.
        if (c->dirty_ && c->listenersBelow_ == 0) continue;
        c->dirty_ = true;
        if (!c->listeners_.empty()) c->notifyListeners();
        if (!c->children_.empty()) c->markChildren();
    }
}

uint64_t Transform::changeStamp() const {
    // With an own stamp of 5 and a parent written at 9 the result is 9.
    uint64_t s = stamp_;
    for (const Transform* t = parent_; t; t = t->parent_) s = std::max(s, t->stamp_);
    return s;
}

void Transform::countListeners(int delta) {
    for (Transform* t = this; t; t = t->parent_) t->listenersBelow_ += delta;
}

void Transform::notifyListeners() {
    // Walks the vector directly, so transformChanged() must not add or remove listeners on this
    // transform.
    for (TransformListener* l : listeners_) l->transformChanged(*this);
}

void Transform::addListener(TransformListener& l) {
    if (std::find(listeners_.begin(), listeners_.end(), &l) != listeners_.end()) return;
    listeners_.push_back(&l);
    countListeners(1);
}

void Transform::removeListener(TransformListener& l) {
    if (std::erase(listeners_, &l) > 0) countListeners(-1);
}

void Transform::updateWorld() const {
    if (!dirty_) return;
    if (parent_) {
        // The parent's cached values are used below, so they have to be current first; a clean
        // ancestor ends the recursion.
        parent_->updateWorld();
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        worldScale_ = parent_->worldScale_ * localScale_;
        localToWorld_ = parent_->localToWorld_ * math::trs(localPosition_, localRotation_, localScale_);
        worldPosition_ = Vec3(localToWorld_[3]);
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        localToWorld_ = math::trs(localPosition_, localRotation_, localScale_);
    }
    dirty_ = false;
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(const Quat& r) {
    localRotation_ = glm::normalize(r);
    markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markDirty();
}
void Transform::copyLocalFrom(const Transform& other) {
    localPosition_ = other.localPosition_;
    localRotation_ = other.localRotation_;
    localScale_ = other.localScale_;
    markDirty();
}
void Transform::setLocalPose(const Vec3& p, const Quat& r) {
    localPosition_ = p;
    localRotation_ = glm::normalize(r);
    markDirty();
}

Vec3 Transform::position() const {
    updateWorld();
    return worldPosition_;
}
Quat Transform::rotation() const {
    updateWorld();
    return worldRotation_;
}
Vec3 Transform::lossyScale() const {
    updateWorld();
    return worldScale_;
}

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    markDirty();
}

void Transform::setRotation(const Quat& r) {
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * r : r);
    markDirty();
}

// Both values change before the single markDirty(), so listeners hear once and do not see a
// half-moved pose.
void Transform::setPositionAndRotation(const Vec3& p, const Quat& r) {
    if (parent_) {
        localPosition_ = parent_->inverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * r);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(r);
    }
    markDirty();
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - position();
    // Closer than about 1e-6 there is no usable direction, so the rotation stays as it is.
    if (math::sqrLength(dir) < 1e-12f) return;
    setRotation(math::lookRotation(dir, worldUp));
}

const Mat4& Transform::localToWorldMatrix() const {
    updateWorld();
    return localToWorld_;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::transformPoint(const Vec3& local) const { return Vec3(localToWorldMatrix() * Vec4(local, 1.0f)); }

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    // Exact inverse of TRS without a general 4x4 inverse where possible.
    updateWorld();
    Vec3 d = glm::inverse(worldRotation_) * (world - worldPosition_);
    // Undoes a root's translation, rotation and scale in turn: at (10, 0, 0) with scale 2 and no
    // rotation, (14, 0, 0) becomes (4, 0, 0) and then (2, 0, 0). Under a parent the chain may hold
    // shear, which the cached rotation and scale cannot express, so the matrix is inverted.
    if (worldScale_.x != 0 && worldScale_.y != 0 && worldScale_.z != 0 && !parent_) return d / worldScale_;
    return Vec3(worldToLocalMatrix() * Vec4(world, 1.0f));
}

}  // namespace eng
