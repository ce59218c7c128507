// Which bodies tumble: an island of dynamic bodies (the bodies its joints join) that is awake and
// that code does not drive goes to the tumble world for the scene's substeps, with stand-ins for
// what it can meet; it comes back once code drives one of its bodies, or one turns kinematic. The
// main world then steps at the scene's rest rate.
#include <algorithm>

#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RigidBody.h"

namespace eng {

namespace {

bool driven(const BodyState& s) { return s.placed && s.placedBefore; }

// What a body may reach within a step beyond its bounds: its own motion, with room for the speed
// a contact or a joint gives it within the step and for the distance at which contacts begin.
constexpr btScalar kReachMargin = 0.3f;

btScalar reach(const btRigidBody& rb, btScalar dt) {
    btVector3 mn, mx;
    rb.getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
    const btScalar radius = (mx - mn).length() * btScalar(0.5);
    const btScalar speed = rb.getLinearVelocity().length() + rb.getAngularVelocity().length() * radius;
    return speed * dt * btScalar(1.5) + kReachMargin;
}

bool olderFirst(const btCollisionObject* a, const btCollisionObject* b) {
    return a->getBroadphaseHandle()->m_uniqueId < b->getBroadphaseHandle()->m_uniqueId;
}

struct Nearby : btBroadphaseAabbCallback {
    int group = 0, mask = 0, body = 0;
    std::vector<const btCollisionObject*> found;
    bool process(const btBroadphaseProxy* proxy) override {
        if (!(proxy->m_collisionFilterGroup & mask) || !(group & proxy->m_collisionFilterMask)) return true;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex2() != body) found.push_back(o);  // the body's own triggers never pair with it
        return true;
    }
};

}  // namespace

std::vector<RigidBody*> PhysicsWorld::Impl::islandOf(RigidBody& b) {
    const uint32_t mark = ++islandMark;
    std::vector<RigidBody*> island{&b};
    b.state_->islandMark = mark;
    for (size_t i = 0; i < island.size(); ++i)
        for (Joint* j : island[i]->state_->joints)
            for (RigidBody* other : {j->bodyA_, j->bodyB_})
                if (other && other->state_ && other->state_->islandMark != mark) {
                    other->state_->islandMark = mark;
                    island.push_back(other);
                }
    return island;
}

namespace {

// Takes a body out of one Bullet world and, unless `to` is null, into the other, keeping its
// filter and sleep state.
void moveBody(btRigidBody& rb, btDiscreteDynamicsWorld& from, btDiscreteDynamicsWorld* to) {
    const int group = rb.getBroadphaseHandle()->m_collisionFilterGroup;
    const int mask = rb.getBroadphaseHandle()->m_collisionFilterMask;
    const int activation = rb.getActivationState();
    from.removeRigidBody(&rb);
    if (!to) return;
    to->addRigidBody(&rb, group, mask);
    rb.forceActivationState(activation);
}

}  // namespace

std::vector<Joint*> PhysicsWorld::Impl::jointsOf(const std::vector<RigidBody*>& island,
                                                 const btDiscreteDynamicsWorld& in) {
    std::vector<std::pair<int, Joint*>> found;
    for (RigidBody* b : island)
        for (Joint* j : b->state_->joints)
            if (j->bodyA_ == b) {
                int at = 0;
                while (at < in.getNumConstraints() && in.getConstraint(at) != j->constraint_.get()) ++at;
                found.emplace_back(at, j);
            }
    // In the order the world they leave solves them.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Joint*> out;
    for (const auto& [at, j] : found) out.push_back(j);
    return out;
}

void PhysicsWorld::Impl::enterTumble(const std::vector<RigidBody*>& island) {
    // In the main world's order: what the island meets first (it was there before the island),
    // then its bodies as the main world lists them, then its joints as it solves them.
    for (RigidBody* b : island) b->state_->islandMark = islandMark + 1;
    ++islandMark;
    tumble.beginPass();
    for (RigidBody* b : island)
        for (const btCollisionObject* o : nearby(*b->state_->rb, stepLength)) {
            const auto* owner = static_cast<const ObjectOwner*>(o->getUserPointer());
            if (!owner || !owner->body || owner->body->state_->islandMark != islandMark) tumble.standIn(*o);
        }
    std::vector<RigidBody*> bodies = island;
    std::sort(bodies.begin(), bodies.end(), [](RigidBody* a, RigidBody* b) {
        return a->state_->rb->getWorldArrayIndex() < b->state_->rb->getWorldArrayIndex();
    });
    const auto joints = jointsOf(island, world);
    for (Joint* j : joints) world.removeConstraint(j->constraint_.get());
    for (RigidBody* b : bodies) {
        BodyState& s = *b->state_;
        tumble.forget(*s.rb);
        moveBody(*s.rb, world, &tumble.world());
        s.tumbling = true;
        s.tumbleIndex = static_cast<int>(tumbling.size());
        tumbling.push_back(b);
    }
    for (Joint* j : joints) tumble.world().addConstraint(j->constraint_.get(), !j->enableCollision);
}

void PhysicsWorld::Impl::leaveTumble(RigidBody& b, RigidBody* leaving) {
    if (!b.state_->tumbling) return;
    const auto island = islandOf(b);
    const auto joints = jointsOf(island, tumble.world());
    for (Joint* j : joints) tumble.world().removeConstraint(j->constraint_.get());
    for (RigidBody* x : island) {
        BodyState& s = *x->state_;
        // A body whose shape changed may have lost it already: it comes back when it is rebuilt.
        const bool out = x == leaving || s.shapeDirty;
        moveBody(*s.rb, tumble.world(), out ? nullptr : &world);
        s.tumbling = false;
        swapRemove(tumbling, s.tumbleIndex, [](RigidBody& r) -> int& { return r.state_->tumbleIndex; });
        if (out && x != leaving) removeBodyFromWorld(*x);
    }
    for (Joint* j : joints) world.addConstraint(j->constraint_.get(), !j->enableCollision);
}

void PhysicsWorld::Impl::leaveTumbleAll() {
    tumble.clear();
    while (!tumbling.empty()) leaveTumble(*tumbling.back());
}

void PhysicsWorld::Impl::sortIslands() {
    // An island goes back when code drives one of its bodies. A sleeping island stays: its resting
    // contacts last, and what comes near wakes it.
    const auto back = tumbling;
    for (RigidBody* b : back)
        if (b->state_->tumbling && driven(*b->state_)) leaveTumble(*b);
    // Asleep ones too: a body that tumbles into them wakes them there.
    for (RigidBody* b : dynamicBodies) {
        const BodyState& s = *b->state_;
        if (s.tumbling || driven(s)) continue;
        const auto island = islandOf(*b);
        if (std::all_of(island.begin(), island.end(), [](RigidBody* x) {
                const BodyState& xs = *x->state_;
                return !xs.kinematic && !driven(xs) && xs.inWorld;
            }))
            enterTumble(island);
    }
    for (RigidBody* b : dynamicBodies) (b->state_->tumbling ? tumbleDynamic : mainDynamic).push_back(b);
}

std::vector<const btCollisionObject*> PhysicsWorld::Impl::nearby(const btRigidBody& rb, btScalar dt) {
    btVector3 mn, mx;
    rb.getAabb(mn, mx);
    const btScalar r = reach(rb, dt);
    Nearby near;
    near.group = rb.getBroadphaseHandle()->m_collisionFilterGroup;
    near.mask = rb.getBroadphaseHandle()->m_collisionFilterMask;
    near.body = rb.getUserIndex2();
    broadphase.aabbTest(mn - btVector3(r, r, r), mx + btVector3(r, r, r), near);
    // Oldest first, as the main world's broadphase pairs them: contacts that begin in the same step
    // are told in that order.
    std::sort(near.found.begin(), near.found.end(), olderFirst);
    return std::move(near.found);
}

void PhysicsWorld::Impl::gatherStandIns(double fixedDt) {
    tumble.beginPass();
    for (RigidBody* b : tumbling)
        for (const btCollisionObject* o : nearby(*b->state_->rb, static_cast<btScalar>(fixedDt))) tumble.standIn(*o);
    tumble.dropUnused();
}

}  // namespace eng
