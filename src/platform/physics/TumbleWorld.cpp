/*
 * Mirrors collision objects of the main physics world into a second Bullet world, as massless
 * static or kinematic copies that bodies there can hit. A source's owner stores the index of its
 * copy in standIns_, or a negative number when it has none, so every change to the vector must
 * keep those indices in step. A round runs beginPass, then standIn for each object needed, then
 * dropUnused, which removes copies nobody asked for.
 */
#include "platform/physics/TumbleWorld.h"

#include "platform/physics/PhysicsInternal.h"

namespace eng {

namespace {

ObjectOwner& ownerOf(const btCollisionObject& o) { return *static_cast<ObjectOwner*>(o.getUserPointer()); }

// Bullet sets the broadphase handle when an object joins a world, so the source must be in the
// main world when its filter is read.
int groupOf(const btCollisionObject& o) { return o.getBroadphaseHandle()->m_collisionFilterGroup; }
int maskOf(const btCollisionObject& o) { return o.getBroadphaseHandle()->m_collisionFilterMask; }

}  // namespace

TumbleWorld::TumbleWorld(btCollisionConfiguration& config, btOverlapFilterCallback& filter, btNearCallback near)
    : dispatcher_(&config), world_(&dispatcher_, &broadphase_, &solver_, &config) {
    world_.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher_.setNearCallback(near);
    // Bullet then refreshes the boxes of active objects only, which is why standIn updates each
    // copy's box itself.
    world_.setForceUpdateAllAabbs(false);
}

TumbleWorld::~TumbleWorld() {
    // The sources may be gone by now: only this world's own objects are touched.
    for (auto& s : standIns_) world_.removeRigidBody(s.copy.get());
}

bool TumbleWorld::isStandIn(const btCollisionObject& o) { return (o.getUserIndex() & kStandIn) != 0; }

void TumbleWorld::standIn(const btCollisionObject& source) {
    ObjectOwner& owner = ownerOf(source);
    const btRigidBody* body = btRigidBody::upcast(&source);
    if (owner.standIn < 0) {
        // Zero mass keeps contacts from pushing the copy, and with no motion state its pose comes
        // straight from setWorldTransform below.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr,
                                                      const_cast<btCollisionShape*>(source.getCollisionShape()));
        info.m_friction = source.getFriction();
        info.m_restitution = source.getRestitution();
        info.m_rollingFriction = source.getRollingFriction();
        info.m_spinningFriction = source.getSpinningFriction();
        info.m_startWorldTransform = source.getWorldTransform();
        auto copy = std::make_unique<btRigidBody>(info);
        // A body moves (its velocity meets the solver as a kinematic body's); a collider stands still.
        copy->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (body ? btCollisionObject::CF_KINEMATIC_OBJECT : 0) |
                                (source.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE));
        copy->setUserPointer(source.getUserPointer());
        copy->setUserIndex(source.getUserIndex() | kStandIn);
        copy->setUserIndex2(source.getUserIndex2());
        world_.addRigidBody(copy.get(), groupOf(source), maskOf(source));
        owner.standIn = static_cast<int>(standIns_.size());
        standIns_.push_back({&source, std::move(copy), false});
    }
    StandIn& s = standIns_[static_cast<size_t>(owner.standIn)];
    btRigidBody& copy = *s.copy;
    // Set before the early return, so a copy already refreshed in this pass still survives
    // dropUnused.
    s.used = true;
    // A new entry has refreshed at 0, so beginPass must have raised pass_ before the first call,
    // or the copy would miss its velocity and activation state.
    if (s.refreshed == pass_) return;
    s.refreshed = pass_;
    const btBroadphaseProxy& proxy = *copy.getBroadphaseHandle();
    if (copy.getCollisionShape() != source.getCollisionShape() || proxy.m_collisionFilterGroup != groupOf(source) ||
        proxy.m_collisionFilterMask != maskOf(source)) {
        // The broadphase keeps the shape's kind and the filter in its proxy: add it anew.
        world_.removeRigidBody(&copy);
        copy.setCollisionShape(const_cast<btCollisionShape*>(source.getCollisionShape()));
        world_.addRigidBody(&copy, groupOf(source), maskOf(source));
    }
    copy.setWorldTransform(source.getWorldTransform());
    copy.setInterpolationWorldTransform(source.getWorldTransform());
    if (body) {
        copy.setLinearVelocity(body->getLinearVelocity());
        copy.setAngularVelocity(body->getAngularVelocity());
    }
    // An awake body wakes what it touches, as in the main world; a sleeping one does not.
    copy.forceActivationState(source.isActive() ? ACTIVE_TAG : ISLAND_SLEEPING);
    world_.updateSingleAabb(&copy);
}

bool TumbleWorld::awakeStandIn() const {
    for (const auto& s : standIns_)
        if (s.copy->isActive()) return true;
    return false;
}

void TumbleWorld::dropUnused() {
    // Runs backwards because remove fills the gap with the last entry. With three entries and
    // entry 0 unused, entry 2 moves to slot 0 after its own flag was handled, so none is skipped.
    for (size_t i = standIns_.size(); i-- > 0;) {
        if (!standIns_[i].used) remove(i);
        else standIns_[i].used = false;
    }
}

void TumbleWorld::forget(const btCollisionObject& source) {
    const int i = ownerOf(source).standIn;
    if (i >= 0) remove(static_cast<size_t>(i));
}

void TumbleWorld::clear() {
    while (!standIns_.empty()) remove(standIns_.size() - 1);
}

// Swaps with the last entry instead of shifting: removing 1 of 4 moves entry 3 to slot 1 and sets
// its owner's index to 1. The source is dereferenced here, so it and its owner must still be
// alive.
void TumbleWorld::remove(size_t i) {
    world_.removeRigidBody(standIns_[i].copy.get());
    ownerOf(*standIns_[i].source).standIn = -1;
    if (i + 1 != standIns_.size()) {
        standIns_[i] = std::move(standIns_.back());
        ownerOf(*standIns_[i].source).standIn = static_cast<int>(i);
    }
    standIns_.pop_back();
}

}  // namespace eng
