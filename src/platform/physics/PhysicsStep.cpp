// The world's fixed step: sync code-written transforms in, substeps, contact collection, pose
// write-back and event delivery.
#include <algorithm>
#include <cmath>

#include <LinearMath/btTransformUtil.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RigidBody.h"

namespace eng {

namespace {
constexpr btScalar kTouchDistance = 0.005f;

RigidBody* bodyOf(const btCollisionObject* o) {
    auto* owner = static_cast<const ObjectOwner*>(o->getUserPointer());
    if (!owner) return nullptr;
    if (owner->body) return owner->body;
    return owner->collider && owner->collider->state() ? owner->collider->state()->body : nullptr;
}

// The simulated pose of a body's transform (the centre of mass, not the object's origin).
btTransform targetOf(const Transform& t, const BodyState& s) {
    btTransform target = toBt(t.position(), t.rotation());
    if (s.com != Vec3(0.0f)) target *= btTransform(btQuaternion::getIdentity(), toBt(s.com));
    return target;
}

// True when two proxies' bounds lie further apart on some axis than the distance at which a
// contact point is kept.
bool apart(const btBroadphaseProxy& a, const btBroadphaseProxy& b, btScalar distance) {
    for (int i = 0; i < 3; ++i)
        if (a.m_aabbMin[i] - b.m_aabbMax[i] > distance || b.m_aabbMin[i] - a.m_aabbMax[i] > distance) return true;
    return false;
}

btVector3 preVelocityAt(const btCollisionObject* o, const btVector3& p, btScalar stepLength) {
    RigidBody* b = bodyOf(o);
    if (!b || !b->state() || !b->state()->rb) return {0, 0, 0};
    const BodyState& s = *b->state();
    if (s.kinematic) {
        // A kinematic body sweeps from its start to its target over the step.
        if (!s.kinMoving) return {0, 0, 0};
        btVector3 lin, ang;
        btTransformUtil::calculateVelocity(s.kinStart, s.kinTarget, stepLength, lin, ang);
        return lin + ang.cross(p - s.rb->getCenterOfMassPosition());
    }
    return s.preLin + s.preAng.cross(p - s.rb->getCenterOfMassPosition());
}
}  // namespace

Collider* PhysicsWorld::Impl::colliderOf(const btCollisionObject* o, int childIndex) const {
    auto* owner = static_cast<const ObjectOwner*>(o->getUserPointer());
    if (!owner) return nullptr;
    if (owner->collider) return owner->collider;
    if (!owner->body || !owner->body->state()) return nullptr;
    const auto& solids = owner->body->state()->solids;
    if (solids.size() == 1) return solids[0];
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < solids.size())
        return solids[static_cast<size_t>(childIndex)];
    return nullptr;
}

void PhysicsWorld::Impl::step(double fixedDt) {
    flush();
    movingTriggers.clear();
    dynamicBodies.clear();
    stillKinematic.clear();
    world.kinematic.clear();
    stepLength = static_cast<btScalar>(fixedDt);
    syncBodies();
    syncStatics();
    for (RigidBody* b : movingTriggers) placeAttachedTriggers(*b);
    applyForces();
    sortIslands();
    const int mainSubsteps = stepMain(fixedDt);
    const int tumbleSubsteps = stepTumble(fixedDt);
    self.lastSubsteps_ = std::max(mainSubsteps, tumbleSubsteps);
    endStep();
}

void PhysicsWorld::Impl::syncBodies() {
    for (size_t i = 0; i < bodies.size(); ++i) {
        RigidBody* b = bodies[i];
        BodyState& s = *b->state_;
        if (s.mass != b->mass || s.kinematic != b->isKinematic || s.constraints != b->constraints ||
            s.useGravity != b->useGravity || s.drag != b->drag || s.angularDrag != b->angularDrag ||
            s.ccd != b->collisionDetectionMode || s.ccdDirty)
            applyProperties(*b, false);
        if (b->gameObject().layer() != s.layer) {
            s.layer = b->gameObject().layer();
            s.groupBits |= 1u << s.layer;
            applyProperties(*b, true);
        }
        if (s.hasForce) forced.push_back(b);
        if (!s.kinematic) {
            dynamicBodies.push_back(b);
            s.rb->setSleepingThresholds(b->sleepSpeed, b->sleepAngularSpeed);
        }
        syncBody(*b);
    }
}

// Moves the body where code put its transform since the last step.
void PhysicsWorld::Impl::syncBody(RigidBody& b) {
    BodyState& s = *b.state_;
    btRigidBody& rb = *s.rb;
    const Transform& t = b.transform();
    const uint64_t stamp = t.changeStamp();
    s.kinMoving = false;
    s.placedBefore = s.placed;
    s.placed = false;
    if (stamp == s.stamp) {
        // A kinematic body that code leaves where it is counts towards sleep from this step on
        // (a moved one is woken: it cannot fall asleep within the step).
        if (s.kinematic && rb.getActivationState() != ISLAND_SLEEPING) {
            world.kinematic.push_back(&rb);
            if (rb.getActivationState() != DISABLE_DEACTIVATION) stillKinematic.push_back(&rb);
        }
        return;
    }
    s.stamp = stamp;
    const btTransform target = targetOf(t, s);
    if (s.kinematic) {
        // Kinematic bodies go to their target once; Bullet gives them the velocity of that move
        // over the whole step, in every substep.
        s.kinStart = rb.getWorldTransform();
        s.kinTarget = target;
        s.kinMoving = true;
        rb.setWorldTransform(target);
        rb.activate(true);
        world.kinematic.push_back(&rb);
        // Their triggers' bounds move after the static colliders', as they always have: the
        // broadphase's pair order follows the order of its updates.
        if (!s.triggers.empty()) movingTriggers.push_back(&b);
        return;
    }
    updateDepth(b);
    if (!s.hasWritten || !(target == s.written)) {
        // Code moved a dynamic body: teleport it, keeping its velocity.
        s.placed = true;
        rb.setWorldTransform(target);
        rb.setInterpolationWorldTransform(target);
        rb.activate(true);
        placeAttachedTriggers(b);
    }
}

// Static colliders: only those whose transform or layer changed since the last step.
void PhysicsWorld::Impl::syncStatics() {
    auto changed = std::move(changedStandalone);
    changedStandalone.clear();
    for (Collider* c : changed) c->state_->changedIndex = -1;
    for (Collider* c : changed) {
        ColliderState& cs = *c->state_;
        if (cs.standaloneIndex < 0 || cs.body) continue;
        if (c->gameObject().layer() != cs.layer) {
            cs.layer = c->gameObject().layer();
            removeStandalone(*c);
            addStandalone(*c);
        } else if (c->transform().changeStamp() != cs.stamp) {
            cs.stamp = c->transform().changeStamp();
            placeStandalone(*c);
        }
    }
}

// Forces last the whole step: Bullet clears them after its last substep.
void PhysicsWorld::Impl::applyForces() {
    for (RigidBody* b : forced) {
        BodyState& s = *b->state_;
        if (s.kinematic) continue;
        s.rb->activate(true);
        s.rb->applyCentralForce(s.force);
        s.rb->applyTorque(s.torque);
    }
}

namespace {

// Bullet's own fixed substeps, with our per-substep work in its tick callbacks. The step is handed
// over a hair long so that rounding never leaves a substep out (the extra substep that the
// remainder adds up to is dropped by the limit).
int stepIn(btDiscreteDynamicsWorld& w, double fixedDt, double rate) {
    const int n = std::max(1, static_cast<int>(std::ceil(fixedDt * rate - 1e-6)));
    const btScalar h = static_cast<btScalar>(fixedDt / n);
    w.stepSimulation(h * static_cast<btScalar>(n) * btScalar(1.0001), n, h);
    return n;
}

}  // namespace

int PhysicsWorld::Impl::stepMain(double fixedDt) {
    // Substeps are for bodies that physics moves (joints, stacks, fast throws), and those tumble in
    // the other world: what stays here (in a race: the runners animated, the cars driven by code
    // from step to step) may take the scene's rest rate. A body placed once is left to physics after
    // it. A body that cannot tumble (one joined to a body that code drives) substeps here.
    double rate = self.substepRate_;
    if (self.restSubstepRate_ >= 0 && std::none_of(mainDynamic.begin(), mainDynamic.end(), [](RigidBody* b) {
            const BodyState& s = *b->state_;
            return s.rb->isActive() && !(s.placed && s.placedBefore);
        }))
        rate = self.restSubstepRate_;
    substepping = true;
    const int n = stepIn(world, fixedDt, rate);
    substepping = false;
    return n;
}

int PhysicsWorld::Impl::stepTumble(double fixedDt) {
    if (tumbling.empty()) {
        tumble.dropUnused();
        return 0;
    }
    const bool awake =
        std::any_of(tumbling.begin(), tumbling.end(), [](RigidBody* b) { return b->state_->rb->isActive(); });
    gatherStandIns(fixedDt);
    if (!awake && !tumble.awakeStandIn()) {
        // Asleep, with nothing awake near: nothing moves, and resting contacts still touch.
        scanContacts(tumble.dispatcher());
        return 0;
    }
    // As in the main world: a step that starts with all of them asleep (an awake body near may
    // wake them) takes the rest rate.
    const double rate = awake || self.restSubstepRate_ < 0 ? self.substepRate_ : self.restSubstepRate_;
    substepping = true;
    const int n = stepIn(tumble.world(), fixedDt, rate);
    substepping = false;
    return n;
}

void PhysicsWorld::Impl::endStep() {
    // Only the substeps use them; game code may remove bodies after this point.
    movingTriggers.clear();
    dynamicBodies.clear();
    mainDynamic.clear();
    tumbleDynamic.clear();
    stillKinematic.clear();
    for (RigidBody* b : forced) {
        BodyState& s = *b->state_;
        s.force.setZero();
        s.torque.setZero();
        s.hasForce = false;
    }
    forced.clear();
    writeBack();
    prevPairs.swap(curPairs);
    curPairs.clear();
    deliver();
}

void PhysicsWorld::Impl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                      const btDispatcherInfo& info) {
    // The broadphase keeps pairs whose widened bounds meet. A pair of single shapes whose contact
    // manifold is empty and whose bounds are apart by more than the manifold keeps points at would
    // find no point and change nothing in the narrowphase (the ragdoll's limbs near each other).
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (pair.m_algorithm && !o0->getCollisionShape()->isCompound() && !o1->getCollisionShape()->isCompound()) {
        static thread_local btManifoldArray manifolds;
        manifolds.resizeNoInitialize(0);
        pair.m_algorithm->getAllContactManifolds(manifolds);
        if (manifolds.size() == 1 && manifolds[0]->getNumContacts() == 0 &&
            apart(*pair.m_pProxy0, *pair.m_pProxy1, manifolds[0]->getContactBreakingThreshold()))
            return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void PhysicsWorld::Impl::beforeSubstep(btDynamicsWorld* w, btScalar) {
    auto& self = *static_cast<Impl*>(w->getWorldUserInfo());
    if (!self.substepping) return;
    for (RigidBody* b : w == &self.world ? self.mainDynamic : self.tumbleDynamic) {
        BodyState& s = *b->state_;
        btRigidBody& rb = *s.rb;
        if (!rb.isActive()) continue;
        self.settle(*b);
        s.preLin = rb.getLinearVelocity();
        s.preAng = rb.getAngularVelocity();
    }
}

void PhysicsWorld::Impl::afterSubstep(btDynamicsWorld* w, btScalar timeStep) {
    auto& self = *static_cast<Impl*>(w->getWorldUserInfo());
    if (!self.substepping) return;
    const bool main = w == &self.world;
    if (main)
        for (btRigidBody* rb : self.stillKinematic) sleepKinematic(*rb, timeStep);
    for (RigidBody* b : main ? self.mainDynamic : self.tumbleDynamic) {
        BodyState& s = *b->state_;
        if (!s.triggers.empty() && s.rb->isActive()) self.placeAttachedTriggers(*b);
    }
    self.scanContacts(main ? self.dispatcher : self.tumble.dispatcher());
}

void PhysicsWorld::Impl::settle(RigidBody& b) {
    btRigidBody& rb = *b.state_->rb;
    if (b.settleSpeed > 0 && b.settleAngularSpeed > 0 &&
        rb.getLinearVelocity().length2() < b.settleSpeed * b.settleSpeed &&
        rb.getAngularVelocity().length2() < b.settleAngularSpeed * b.settleAngularSpeed) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    }
    // Bullet counts the time a body has been slow against one process-wide delay; a body with a
    // shorter delay is shown as having waited that long once its own delay has passed.
    if (b.sleepDelay < gDeactivationTime && rb.getDeactivationTime() >= std::max(b.sleepDelay, 0.0f))
        rb.setDeactivationTime(std::max(rb.getDeactivationTime(), gDeactivationTime));
}

void PhysicsWorld::Impl::sleepKinematic(btRigidBody& rb, btScalar timeStep) {
    // What Bullet's updateActivationState does for a kinematic body in its list of moving bodies,
    // at the same point of the substep (the tick callback follows it).
    rb.updateDeactivation(timeStep);
    if (rb.wantsSleeping()) rb.setActivationState(ISLAND_SLEEPING);
    else if (rb.getActivationState() != DISABLE_DEACTIVATION) rb.setActivationState(ACTIVE_TAG);
}

void PhysicsWorld::Impl::updateDepth(RigidBody& b) {
    // Re-parenting changes the stamp too; the write-back order must follow the new depth.
    BodyState& s = *b.state_;
    int d = 0;
    for (const Transform* p = b.transform().parent(); p; p = p->parent()) ++d;
    if (d == s.depth) return;
    auto& old = byDepth[static_cast<size_t>(s.depth)];
    const size_t i = static_cast<size_t>(s.depthIndex);
    if (i + 1 != old.size()) {
        old[i] = old.back();
        old[i]->state_->depthIndex = s.depthIndex;
    }
    old.pop_back();
    s.depth = d;
    if (byDepth.size() <= static_cast<size_t>(d)) byDepth.resize(static_cast<size_t>(d) + 1);
    s.depthIndex = static_cast<int>(byDepth[static_cast<size_t>(d)].size());
    byDepth[static_cast<size_t>(d)].push_back(&b);
}

void PhysicsWorld::Impl::scanContacts(btCollisionDispatcher& d) {
    const size_t first = began.size();
    scanManifolds(d);
    // Contacts that begin in one substep are told in the order their colliders were made (the newer
    // of each pair first, then the older), whichever world found them and in whatever order.
    std::stable_sort(
        began.begin() + static_cast<std::ptrdiff_t>(first), began.end(), [](const Began& x, const Began& y) {
            const uint64_t x0 = x.a.raw()->creationIndex(), x1 = x.b.raw()->creationIndex();
            const uint64_t y0 = y.a.raw()->creationIndex(), y1 = y.b.raw()->creationIndex();
            return std::pair(std::max(x0, x1), std::min(x0, x1)) < std::pair(std::max(y0, y1), std::min(y0, y1));
        });
}

void PhysicsWorld::Impl::scanManifolds(btCollisionDispatcher& d) {
    const int count = d.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        PairKey last{};
        int record = -1;
        for (int p = 0; p < np; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (pt.getDistance() > kTouchDistance) continue;
            Collider* c0 = colliderOf(o0, pt.m_index0);
            Collider* c1 = colliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const uint64_t i0 = c0->creationIndex(), i1 = c1->creationIndex();
            const PairKey key = i0 < i1 ? PairKey{i0, i1} : PairKey{i1, i0};
            ContactPoint cp{toVec(pt.getPositionWorldOnB()), toVec(pt.m_normalWorldOnB), pt.getDistance()};
            if (key == last) {
                if (record >= 0) began[static_cast<size_t>(record)].points.push_back(cp);
                continue;
            }
            last = key;
            record = -1;
            if (!curPairs.insert(key).second || prevPairs.count(key)) continue;
            Began r;
            r.a = c0;
            r.b = c1;
            r.trigger = c0->state_->trigger || c1->state_->trigger;
            const btVector3 at = pt.getPositionWorldOnB();
            r.relVelB = toVec(preVelocityAt(o1, at, stepLength) - preVelocityAt(o0, at, stepLength));
            r.points.push_back(cp);
            record = static_cast<int>(began.size());
            began.push_back(std::move(r));
        }
    }
}

void PhysicsWorld::Impl::writeBack() {
    // Parents first: a child's world pose is stored relative to its parent.
    for (auto& bucket : byDepth)
        for (RigidBody* b : bucket) {
            BodyState& s = *b->state_;
            Transform& t = b->transform();
            if (!s.rb->isActive() && t.changeStamp() == s.stamp) continue;
            const btTransform& w = s.rb->getWorldTransform();
            const Quat r = glm::normalize(toQuat(w.getRotation()));
            t.setPositionAndRotation(toVec(w.getOrigin()) - r * s.com, r);
            s.stamp = t.changeStamp();
            s.written = targetOf(t, s);
            s.hasWritten = true;
        }
}

namespace {

template <class F>
void toReceivers(Engine& engine, Collider& self, Component::Hook hook, const char* name, F&& call) {
    GameObject& own = self.gameObject();
    RigidBody* body = self.attachedRigidbody();
    GameObject* objects[2] = {&own, body && &body->gameObject() != &own ? &body->gameObject() : nullptr};
    for (GameObject* o : objects) {
        if (!o || o->destroyed()) continue;
        auto comps = o->components();  // a receiver may add or remove components
        for (const auto& c : comps) {
            if (!c->handles(hook) || c->destroyed() || !c->isActiveAndEnabled()) continue;
            if (!call(*c, true)) return;
            engine.dispatch(*c, name, [&] { call(*c, false); });
        }
    }
}

}  // namespace

void PhysicsWorld::Impl::deliver() {
    if (began.empty()) return;
    auto list = std::move(began);
    began.clear();
    Engine& engine = self.engine();
    for (auto& r : list) {
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider>& me = side == 0 ? r.a : r.b;
            const Ref<Collider>& other = side == 0 ? r.b : r.a;
            Collider* mine = me.tryGet();
            Collider* theirs = other.tryGet();
            if (!mine || !theirs) break;
            if (r.trigger) {
                toReceivers(engine, *mine, Component::kTriggerEnter, "onTriggerEnter", [&](Component& c, bool check) {
                    if (check) return me.alive() && other.alive();
                    c.onTriggerEnter(other.get());
                    return true;
                });
            } else {
                Contact contact;
                contact.collider = theirs;
                contact.rigidbody = theirs->attachedRigidbody();
                contact.gameObject = contact.rigidbody ? &contact.rigidbody->gameObject() : &theirs->gameObject();
                contact.thisCollider = mine;
                const float sign = side == 0 ? 1.0f : -1.0f;
                contact.relativeVelocity = r.relVelB * sign;
                contact.contacts = r.points;
                for (auto& p : contact.contacts) p.normal *= sign;
                toReceivers(engine, *mine, Component::kContactBegin, "onContactBegin", [&](Component& c, bool check) {
                    if (check) return me.alive() && other.alive();
                    c.onContactBegin(contact);
                    return true;
                });
            }
        }
    }
}

}  // namespace eng
