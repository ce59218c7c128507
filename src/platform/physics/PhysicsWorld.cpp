/*
 * Connects the components' colliders, bodies and joints to Bullet and keeps the world's settings.
 * Enabling, disabling or changing a component mostly just queues it, and flush() turns the queues
 * into Bullet objects: colliders first, then the bodies they belong to, then changed layer
 * filters, then joints. Solid colliders merge into their body's shape, while triggers and
 * colliders without a body become collision objects of their own. Objects enter through the main
 * world, so code that takes a body or joint out first checks whether its island is in the tumble
 * world. Each list membership is mirrored by an index in the component's state, which must change
 * together with the list.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/FieldTraits.h"

namespace eng {

namespace {

// Counts the ancestors, so a root gives 0 and its grandchild 2. addBodyToWorld picks the byDepth
// bucket with it.
int depthOf(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

// Bullet multiplies impulses by this factor per axis: 0 blocks the axis, 1 leaves it free. With
// FreezePositionY alone the linear factor is (1, 0, 1).
btVector3 factorFor(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y, RigidbodyConstraints z) {
    return {hasAll(c, x) ? 0.0f : 1.0f, hasAll(c, y) ? 0.0f : 1.0f, hasAll(c, z) ? 0.0f : 1.0f};
}

// Bullet scales velocity by (1 - damping)^dt, so 1 - e^-drag makes a body slow down by e^(-drag *
// dt) whatever the substep length. A drag of 1 gives about 0.632, which over 0.02 s keeps about
// 98% of the speed. Negative drag counts as none.
float dampingFor(float drag) { return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f); }

}  // namespace

// Layers must accept each other in both directions before the kinds of the two objects are looked
// at. The answer holds for as long as the pair exists, so a change of layer, mask or kind takes
// effect only when the object is added again.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    // A body and its attached triggers share the body's id, so they never pair with each other. 0
    // marks a collider without a body and must not count as a match.
    if (o0->getUserIndex2() != 0 && o0->getUserIndex2() == o1->getUserIndex2()) return false;
    // With the flags of both sides merged, a trigger pair needs a body on at least one side, and a
    // solid pair needs a dynamic one. Two kinematic bodies, or a kinematic body and a static
    // collider, therefore make no pair.
    const int f = o0->getUserIndex() | o1->getUserIndex();
    if (f & kTrigger) return (f & kHasBody) != 0;
    return (f & kDynamic) != 0;
}

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {
    // Every bit set means that each of the 32 layers collides with all layers, itself included.
    std::fill(std::begin(layerMatrix_), std::end(layerMatrix_), 0xFFFFFFFFu);
}

// Defined here, where Impl is a complete type, because the unique_ptr needs its destructor.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld::Impl::Impl(PhysicsWorld& s) : self(s) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&Impl::nearCallback);
    // Only moving objects need their bounds refreshed; static ones are refreshed when code moves them.
    world.setForceUpdateAllAabbs(false);
    // A body can be stepped by either world, so both need the same callbacks and the same starting
    // gravity. The last argument chooses the callback before a substep (true) or after it (false).
    for (btDiscreteDynamicsWorld* w : std::initializer_list<btDiscreteDynamicsWorld*>{&world, &tumble.world()}) {
        w->setInternalTickCallback(&Impl::beforeSubstep, this, true);
        w->setInternalTickCallback(&Impl::afterSubstep, this, false);
        w->setGravity(gravity);
    }
}

PhysicsWorld::Impl::~Impl() {
    // Components may outlive the world (templates); cut them loose before Bullet goes away.
    leaveTumbleAll();
    // Constraints refer to their rigid bodies, so they go before any body does.
    for (Joint* j : joints) {
        if (j->constraint_) world.removeConstraint(j->constraint_.get());
        j->constraint_.reset();
        j->world_ = nullptr;
    }
    for (Joint* j : pendingJoints) j->world_ = nullptr;
    for (Collider* c : standalone) {
        if (!c->state_->body) c->transform().removeListener(*c);
        world.removeCollisionObject(c->state_->object.get());
        c->world_ = nullptr;
        c->state_.reset();
    }
    for (RigidBody* b : bodies) {
        for (Collider* c : b->state_->solids) {
            c->world_ = nullptr;
            c->state_.reset();
        }
        for (Collider* c : b->state_->triggers) {
            world.removeCollisionObject(c->state_->object.get());
            c->world_ = nullptr;
            c->state_.reset();
        }
        if (b->state_->inWorld) world.removeRigidBody(b->state_->rb.get());
        b->world_ = nullptr;
        b->state_.reset();
    }
    for (Collider* c : pendingColliders) {
        c->world_ = nullptr;
        c->state_.reset();
    }
    for (RigidBody* b : pendingBodies) {
        // A body marked dirty while it was in the world stands in both lists. The loop over
        // `bodies` has then already reset its state, which the null check catches.
        if (b->state_ && b->state_->inWorld) world.removeRigidBody(b->state_->rb.get());
        b->world_ = nullptr;
        b->state_.reset();
    }
}

Vec3 PhysicsWorld::gravity() const { return toVec(impl_->gravity); }

void PhysicsWorld::setGravity(const Vec3& g) {
    impl_->gravity = toBt(g);
    impl_->world.setGravity(impl_->gravity);
    impl_->tumble.world().setGravity(impl_->gravity);
    // The bodies carry BT_DISABLE_WORLD_GRAVITY, so the two world calls above don't reach them and
    // each one is set by hand. Bodies that are not in the list yet take the new value in
    // addBodyToWorld.
    for (RigidBody* b : impl_->bodies) {
        auto& s = *b->state_;
        if (s.rb) s.rb->setGravity(s.useGravity ? impl_->gravity : btVector3(0, 0, 0));
    }
}

// Negative and non-finite rates become 0.
void PhysicsWorld::setSubstepRate(double hz) { substepRate_ = std::isfinite(hz) ? std::max(hz, 0.0) : 0.0; }

// Unlike the substep rate, a negative value is kept as given, and a non-finite one becomes -1.
void PhysicsWorld::setRestSubstepRate(double hz) { restSubstepRate_ = std::isfinite(hz) ? hz : -1.0; }

void PhysicsWorld::setSolverIterations(int n) {
    // Both worlds get the same count, so an island is solved equally well in either; the getter
    // can then read the main world alone.
    impl_->world.getSolverInfo().m_numIterations = std::clamp(n, 1, 1000);
    impl_->tumble.world().getSolverInfo().m_numIterations = std::clamp(n, 1, 1000);
}

int PhysicsWorld::solverIterations() const { return impl_->world.getSolverInfo().m_numIterations; }

void PhysicsWorld::setContinuousCollision(bool on) {
    if (on == continuousCollision_) return;
    continuousCollision_ = on;
    // The bodies re-apply their sweep settings at the next step.
    for (RigidBody* b : impl_->bodies) b->state_->ccdDirty = true;
}

void PhysicsWorld::setContinuousThickness(float units) {
    // NaN and infinity become 0 before the comparison. A stored NaN would differ from everything,
    // itself included, and mark all bodies dirty on each call.
    units = std::isfinite(units) ? std::max(units, 0.0f) : 0.0f;
    if (units == continuousThickness_) return;
    continuousThickness_ = units;
    for (RigidBody* b : impl_->bodies) b->state_->ccdDirty = true;
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    // The matrix stays symmetric: ignoring 3 and 5 clears bit 5 of row 3 and bit 3 of row 5.
    // PairFilter tests both directions, and getIgnoreLayerCollision reads only one.
    auto set = [&](int x, int y) {
        if (ignore) layerMatrix_[x] &= ~(1u << y);
        else layerMatrix_[x] |= (1u << y);
    };
    set(a, b);
    set(b, a);
    // Objects already in Bullet keep the mask they were added with, so the next flush() adds them
    // all again.
    impl_->filterDirty = true;
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    // A layer outside 0..31 is reported as not ignored, matching ignoreLayerCollision, which does
    // nothing for it.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMatrix_[a] & (1u << b)) == 0;
}

// Unites the matrix rows of all layers in the group. A body whose solids lie on layers 0 and 3
// gets row 0 | row 3, so the layer test passes for whatever either of them collides with.
uint32_t PhysicsWorld::Impl::maskFor(uint32_t groupBits) const {
    uint32_t m = 0;
    for (int l = 0; l < 32; ++l)
        if (groupBits & (1u << l)) m |= self.layerMatrix_[l];
    return m;
}

void PhysicsWorld::flush() { impl_->flush(); }

int PhysicsWorld::collisionObjectCount() const {
    const TumbleWorld& t = impl_->tumble;
    return impl_->world.getNumCollisionObjects() + t.world().getNumCollisionObjects() - t.standIns();
}

void PhysicsWorld::onPhysicsStep(Engine&, double fixedDt) { impl_->step(fixedDt); }

// The world_ checks make this a no-op for a component that was already taken out, since the
// disable calls clear world_.
void PhysicsWorld::onComponentRemoved(Component& c) {
    // onDisable already took the component out; this is the last chance before it is freed.
    if (auto* col = dynamic_cast<Collider*>(&c); col && col->world_ == this) impl_->colliderDisabled(*col);
    else if (auto* rb = dynamic_cast<RigidBody*>(&c); rb && rb->world_ == this) impl_->bodyDisabled(*rb);
    else if (auto* j = dynamic_cast<Joint*>(&c); j && j->world_ == this) impl_->jointDisabled(*j);
}

namespace {

// An empty field means that the scene did not give the setting, which onSceneLoaded uses to leave
// the current value alone.
struct PhysicsSettings {
    std::optional<Vec3> gravity;
    std::optional<bool> queriesHitTriggers;
    std::optional<double> substepRate;
    std::optional<double> restSubstepRate;
    std::optional<int> solverIterations;
    std::optional<bool> continuousCollision;
    std::optional<float> continuousThickness;
    std::vector<std::pair<int, int>> ignoredLayerPairs;
};

// One reading for the check before a load and for applying after it.
PhysicsSettings readPhysicsSettings(const nlohmann::json& settings, std::vector<SettingProblem>* out) {
    PhysicsSettings r;
    if (!settings.is_object()) return r;
    auto it = settings.find("physics");
    if (it == settings.end()) return r;
    if (!it->is_object()) {
        if (out) out->push_back({"physics", "wrong type: expected an object, got " + jsonKind(*it)});
        return r;
    }
    const std::string prefix = "physics.";
    readSetting(*it, "gravity", prefix, out, [&](const Json& v) { r.gravity = readVec3(v); });
    readSetting(*it, "queriesHitTriggers", prefix, out, [&](const Json& v) {
        if (!v.is_boolean()) throwWrongType("true or false", v);
        r.queriesHitTriggers = v.get<bool>();
    });
    readSetting(*it, "substepRate", prefix, out, [&](const Json& v) {
        // Written as !(x >= 0) rather than x < 0 so that NaN is refused as well.
        if (!v.is_number() || !(v.get<double>() >= 0)) throwWrongType("a rate in Hz, 0 or more", v);
        r.substepRate = v.get<double>();
    });
    readSetting(*it, "restSubstepRate", prefix, out, [&](const Json& v) {
        if (!v.is_number() || !(v.get<double>() >= 0)) throwWrongType("a rate in Hz, 0 or more", v);
        r.restSubstepRate = v.get<double>();
    });
    readSetting(*it, "solverIterations", prefix, out, [&](const Json& v) {
        // The range is tested on the 64-bit value, before it is narrowed: 4294967297 would become
        // 1 as a 32-bit int and slip through.
        if (!v.is_number_integer() || v.get<int64_t>() < 1 || v.get<int64_t>() > 1000)
            throwWrongType("an integer 1..1000", v);
        r.solverIterations = v.get<int>();
    });
    readSetting(*it, "continuousCollision", prefix, out, [&](const Json& v) {
        if (!v.is_boolean()) throwWrongType("true or false", v);
        r.continuousCollision = v.get<bool>();
    });
    readSetting(*it, "continuousThickness", prefix, out, [&](const Json& v) {
        if (!v.is_number() || !(v.get<double>() >= 0)) throwWrongType("a thickness, 0 or more", v);
        r.continuousThickness = v.get<float>();
    });
    readSetting(*it, "ignoreLayerCollisions", prefix, out, [&](const Json& v) {
        if (!v.is_array()) throwWrongType("a list of layer pairs", v);
        for (size_t i = 0; i < v.size(); ++i) {
            const auto& pair = v[i];
            try {
                if (!pair.is_array() || pair.size() != 2) throwWrongType("a pair of layers [a, b]", pair);
                r.ignoredLayerPairs.emplace_back(readLayer(pair[0]), readLayer(pair[1]));
            } catch (const FieldError& e) {
                // Rethrown with the position in the list, counted from 0, so the second pair is
                // reported as "element 1".
                throw FieldError("element " + std::to_string(i) + ": " + e.what());
            }
        }
    });
    return r;
}

}  // namespace

void PhysicsWorld::checkSceneSettings(const nlohmann::json& settings, std::vector<SettingProblem>& out) const {
    // The values read are thrown away; only the problems are wanted, and the world stays
    // unchanged.
    readPhysicsSettings(settings, &out);
}

void PhysicsWorld::onSceneLoaded(Engine&, const nlohmann::json& settings) {
    const PhysicsSettings s = readPhysicsSettings(settings, nullptr);
    if (s.gravity) setGravity(*s.gravity);
    if (s.queriesHitTriggers) queriesHitTriggers = *s.queriesHitTriggers;
    // A scene that leaves a simulation setting out keeps the current one.
    if (s.substepRate) setSubstepRate(*s.substepRate);
    if (s.restSubstepRate) setRestSubstepRate(*s.restSubstepRate);
    if (s.solverIterations) setSolverIterations(*s.solverIterations);
    if (s.continuousCollision) setContinuousCollision(*s.continuousCollision);
    if (s.continuousThickness) setContinuousThickness(*s.continuousThickness);
    // The matrix is not reset first, so pairs set before this load carry over.
    for (auto [a, b] : s.ignoredLayerPairs) ignoreLayerCollision(a, b);
}

// ---------------------------------------------------------------------------------------------
// Membership

void PhysicsWorld::Impl::bodyEnabled(RigidBody& b) {
    // Prepares the state and queues the body; its Bullet object is built in flush(). Every enable
    // gives a new id, which ties the body to its triggers in PairFilter.
    if (!b.state_) b.state_ = std::make_unique<BodyState>();
    b.world_ = &self;
    auto& s = *b.state_;
    s.owner.body = &b;
    s.id = nextBodyId++;
    markBodyDirty(b);
    // Colliders below this body (up to nested bodies) now belong to it.
    for (Collider* c : b.gameObject().getComponentsInChildren<Collider>()) {
        if (c->world_ != &self || !c->state_) continue;
        if (c->state_->pendingIndex >= 0) continue;
        // Detached now and queued, so that attachCollider looks up the nearest body afresh. One
        // that is already pending is skipped above, or it would be in the list twice.
        detachCollider(*c);
        c->state_->pendingIndex = static_cast<int>(pendingColliders.size());
        pendingColliders.push_back(c);
    }
}

// May be called repeatedly before a flush: pendingIndex is -1 while the body is not queued, and
// otherwise its place in pendingBodies.
void PhysicsWorld::Impl::markBodyDirty(RigidBody& b) {
    auto& s = *b.state_;
    s.shapeDirty = true;
    if (s.pendingIndex < 0) {
        s.pendingIndex = static_cast<int>(pendingBodies.size());
        pendingBodies.push_back(&b);
    }
}

void PhysicsWorld::Impl::bodyDisabled(RigidBody& b) {
    if (!b.state_) {
        b.world_ = nullptr;
        return;
    }
    auto& s = *b.state_;
    // A copy, because breakJoint erases the joint from s.joints during the loop.
    auto js = s.joints;
    for (Joint* j : js) {
        breakJoint(*j);
        if (j->world_ == &self && std::find(pendingJoints.begin(), pendingJoints.end(), j) == pendingJoints.end())
            pendingJoints.push_back(j);
    }
    // A copy again, since detachCollider erases from both lists. The colliders are queued to find
    // another body further up or to become static, and the joints above wait for their body to
    // return.
    auto moved = s.solids;
    moved.insert(moved.end(), s.triggers.begin(), s.triggers.end());
    for (Collider* c : moved) {
        detachCollider(*c);
        c->state_->pendingIndex = static_cast<int>(pendingColliders.size());
        pendingColliders.push_back(c);
    }
    // Detaching the colliders marked the body dirty; it leaves the pending list last.
    swapRemove(pendingBodies, s.pendingIndex, [](RigidBody& x) -> int& { return x.state_->pendingIndex; });
    // Must come before the state is freed, because the state owns the Bullet body that the world
    // still points to.
    removeBodyFromWorld(b);
    b.state_.reset();
    b.world_ = nullptr;
}

// Nothing reaches Bullet yet. The collider waits for flush(), by which time its body, if it has
// one, may have been enabled too.
void PhysicsWorld::Impl::colliderEnabled(Collider& c) {
    if (!c.state_) c.state_ = std::make_unique<ColliderState>();
    c.world_ = &self;
    c.state_->owner.collider = &c;
    if (c.state_->pendingIndex < 0) {
        c.state_->pendingIndex = static_cast<int>(pendingColliders.size());
        pendingColliders.push_back(&c);
    }
}

void PhysicsWorld::Impl::colliderDisabled(Collider& c) {
    if (!c.state_) {
        c.world_ = nullptr;
        return;
    }
    // The pending list finds its entries through the index in the state, so the collider leaves
    // that list, and its body, before the state goes.
    swapRemove(pendingColliders, c.state_->pendingIndex, [](Collider& x) -> int& { return x.state_->pendingIndex; });
    detachCollider(c);
    c.state_.reset();
    c.world_ = nullptr;
}

void PhysicsWorld::Impl::jointEnabled(Joint& j) {
    j.world_ = &self;
    // Joints keep no index for this list, so a search prevents a double entry.
    if (std::find(pendingJoints.begin(), pendingJoints.end(), &j) == pendingJoints.end()) pendingJoints.push_back(&j);
}

void PhysicsWorld::Impl::jointDisabled(Joint& j) {
    breakJoint(j);
    std::erase(pendingJoints, &j);
    j.world_ = nullptr;
}

// Undoes attachCollider and leaves the collider with no owner and outside Bullet's worlds; the
// caller then queues it, attaches it again or frees it. Losing a solid changes the body's shape
// and mass centre and so marks it dirty, while losing a trigger changes neither.
void PhysicsWorld::Impl::detachCollider(Collider& c) {
    auto& s = *c.state_;
    if (s.standaloneIndex >= 0) removeStandalone(c);
    if (RigidBody* b = s.body) {
        if (b->state_) {
            auto& bs = *b->state_;
            if (!s.trigger) {
                std::erase(bs.solids, &c);
                markBodyDirty(*b);
            } else {
                std::erase(bs.triggers, &c);
            }
        }
        s.body = nullptr;
    }
}

void PhysicsWorld::Impl::attachCollider(Collider& c) {
    auto& s = *c.state_;
    s.trigger = c.isTrigger;
    s.layer = c.gameObject().layer();
    // The nearest active, enabled body on this object or an ancestor.
    RigidBody* owner = nullptr;
    for (Transform* t = &c.transform(); t && !owner; t = t->parent())
        for (const auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get());
                rb && rb->world_ == &self && rb->state_ && rb->isActiveAndEnabled()) {
                owner = rb;
                break;
            }
    const Transform& ct = c.transform();
    const Vec3 scale = ct.lossyScale();
    // The shape depends only on scale, centre and extents, so a collider that merely moved or
    // changed owner keeps the one it has.
    if (!s.shape || s.shapeScale != scale || s.builtCenter != c.center || s.builtExtents != c.localExtents()) {
        s.shape = c.makeShape(scale);
        s.shapeScale = scale;
        s.builtCenter = c.center;
        s.builtExtents = c.localExtents();
    }
    s.shape->setUserPointer(&c);
    s.body = owner;
    if (owner) {
        const Transform& bt = owner->transform();
        const Quat inv = glm::inverse(bt.rotation());
        // The centre is scaled, then turned, then moved. A collider at (0, 1, 0) with no rotation,
        // scale 2 and centre (0, 0.5, 0) has its middle at (0, 2, 0); for a body at (0, 1, 0)
        // without rotation the offset stored below is (0, 1, 0). That offset is relative to the
        // body's transform, not to its centre of mass.
        const Vec3 centerWorld = ct.position() + ct.rotation() * (c.center * scale);
        s.toBodyObject = toBt(inv * (centerWorld - bt.position()), glm::normalize(inv * ct.rotation()));
        if (!s.trigger) {
            owner->state_->solids.push_back(&c);
            markBodyDirty(*owner);
        } else {
            owner->state_->triggers.push_back(&c);
            addStandalone(c);
        }
    } else {
        addStandalone(c);
    }
}

// Gives the collider a collision object of its own. An attached trigger becomes a kinematic object
// that takes its body's id and kind, so the body must already have both; a collider without a body
// becomes static.
void PhysicsWorld::Impl::addStandalone(Collider& c) {
    auto& s = *c.state_;
    if (!s.object) s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.shape.get());
    o.setUserPointer(&s.owner);
    int flags = s.trigger ? kTrigger : 0;
    int cf = btCollisionObject::CF_STATIC_OBJECT;
    if (s.body) {
        auto& bs = *s.body->state_;
        flags |= kHasBody | (bs.kinematic ? 0 : kDynamic);
        o.setUserIndex2(bs.id);
        cf = btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        o.setUserIndex2(0);
    }
    // Contacts are still found for a trigger, but the solver does not push anything because of
    // them.
    if (s.trigger) cf |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(cf);
    o.setUserIndex(flags);
    // Placed before it is added, so the broadphase starts with the right bounds.
    placeStandalone(c);
    s.stamp = c.transform().changeStamp();
    const uint32_t group = 1u << s.layer;
    world.addCollisionObject(&o, static_cast<int>(group), static_cast<int>(maskFor(group)));
    // With forced bounds updates off, Bullet refreshes only active objects. An attached trigger
    // moves with its body and must stay active, while a static one sleeps and is refreshed by
    // placeStandalone.
    o.setActivationState(s.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    s.standaloneIndex = static_cast<int>(standalone.size());
    standalone.push_back(&c);
    // A static collider is re-placed only when its transform tells that it moved.
    if (!s.body) c.transform().addListener(c);
}

void PhysicsWorld::Impl::standaloneChanged(Collider& c) {
    auto& s = *c.state_;
    // However often the transform moves, the collider is listed once.
    if (s.changedIndex >= 0) return;
    s.changedIndex = static_cast<int>(changedStandalone.size());
    changedStandalone.push_back(&c);
}

void PhysicsWorld::Impl::removeStandalone(Collider& c) {
    auto& s = *c.state_;
    tumble.forget(*s.object);
    world.removeCollisionObject(s.object.get());
    swapRemove(standalone, s.standaloneIndex, [](Collider& x) -> int& { return x.state_->standaloneIndex; });
    swapRemove(changedStandalone, s.changedIndex, [](Collider& x) -> int& { return x.state_->changedIndex; });
    c.transform().removeListener(c);
}

btTransform PhysicsWorld::Impl::objectFrame(RigidBody& b) const {
    const Transform& t = b.transform();
    return toBt(t.position(), t.rotation());
}

void PhysicsWorld::Impl::placeStandalone(Collider& c) {
    auto& s = *c.state_;
    btTransform t;
    if (s.body && s.body->state_ && s.body->state_->rb) {
        auto& bs = *s.body->state_;
        // Bullet's transform sits at the centre of mass, so shifting by -com leads back to the
        // body's origin before the collider's offset applies. With com (0, 1, 0) and an unrotated
        // Bullet body at (0, 6, 0), the origin is (0, 5, 0). Using Bullet's pose instead of the
        // component's transform keeps triggers with the body while it is simulated.
        t = bs.rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), toBt(-bs.com)) * s.toBodyObject;
    } else {
        const Transform& ct = c.transform();
        t = toBt(ct.position() + ct.rotation() * (c.center * s.shapeScale), ct.rotation());
    }
    s.object->setWorldTransform(t);
    s.object->setInterpolationWorldTransform(t);
    // An object that has not been added yet has no broadphase handle, and adding it computes its
    // bounds anyway.
    if (s.object->getBroadphaseHandle()) world.updateSingleAabb(s.object.get());
}

// Triggers are not part of the body's shape, so Bullet does not carry them along; this must follow
// a move of the body.
void PhysicsWorld::Impl::placeAttachedTriggers(RigidBody& b) {
    for (Collider* c : b.state_->triggers) placeStandalone(*c);
}

// ---------------------------------------------------------------------------------------------
// Bodies

void PhysicsWorld::Impl::rebuildBody(RigidBody& b) {
    auto& s = *b.state_;
    s.shapeDirty = false;
    const bool wasIn = s.inWorld;
    // Taken out before its shape and layers change, since Bullet fixes the filter group when a
    // body is added. It is added again below.
    if (wasIn) removeBodyFromWorld(b);

    // Centre of mass: volume-weighted centre of the solid shapes.
    Vec3 com(0.0f);
    float total = 0;
    for (Collider* c : s.solids) {
        const auto& cs = *c->state_;
        btVector3 mn, mx;
        cs.shape->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 d = mx - mn;
        // The weight is the volume of the shape's bounding box, so a sphere weighs as much as its
        // box. Weights 1 at x = 0 and 3 at x = 4 put the centre at x = 3. The small minimum gives
        // a flat shape some weight and keeps the total above zero.
        const float v = std::max(d.x() * d.y() * d.z(), 1e-9f);
        com += toVec(cs.toBodyObject.getOrigin()) * v;
        total += v;
    }
    if (total > 0) com /= total;
    s.com = com;

    s.ownShape.reset();
    if (s.solids.empty()) {
        s.ownShape = std::make_unique<btEmptyShape>();
        s.shape = s.ownShape.get();
    } else if (s.solids.size() == 1 && std::abs(s.solids[0]->state_->toBodyObject.getRotation().getW()) > 0.999999f) {
        // A lone collider that isn't turned against its body needs no compound, because the centre
        // of mass is its own centre. The test reads w = cos(angle / 2), here below about 0.16
        // degrees; abs() is there because q and -q are the same rotation.
        s.shape = s.solids[0]->state_->shape.get();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.solids.size()));
        // Bullet treats a shape's origin as the centre of mass, so every child is moved by -com.
        // The compound belongs to the body, but the child shapes still belong to their colliders.
        const btTransform shift(btQuaternion::getIdentity(), toBt(-com));
        for (Collider* c : s.solids) compound->addChildShape(shift * c->state_->toBodyObject, c->state_->shape.get());
        s.shape = compound.get();
        s.ownShape = std::move(compound);
    }

    uint32_t group = 1u << b.gameObject().layer();
    for (Collider* c : s.solids) group |= 1u << c->gameObject().layer();
    s.groupBits = group;
    s.layer = b.gameObject().layer();

    const btTransform pose = objectFrame(b) * btTransform(btQuaternion::getIdentity(), toBt(com));
    if (!s.rb) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, s.shape, btVector3(1, 1, 1));
        info.m_startWorldTransform = pose;
        s.rb = std::make_unique<btRigidBody>(info);
        s.rb->setUserPointer(&s.owner);
        // Without this flag Bullet would overwrite the body's own gravity, and with it useGravity,
        // both when the body is added and when the world's gravity is set.
        s.rb->setFlags(s.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    } else {
        // The Bullet body is reused, so pointers to it held by constraints stay valid. The pose
        // comes from the component's transform, shifted to the new centre of mass.
        s.rb->setCollisionShape(s.shape);
        s.rb->setWorldTransform(pose);
        s.rb->setInterpolationWorldTransform(pose);
    }
    s.stamp = b.transform().changeStamp();
    s.hasWritten = false;
    s.mass = -1;  // force every property to be applied
    applyProperties(b, false);
    // Added before the triggers, which take their kind from the state that applyProperties has
    // just updated.
    addBodyToWorld(b);
    // Attached triggers take the body's kind for the pair filter.
    for (Collider* c : s.triggers) {
        if (c->state_->standaloneIndex >= 0) removeStandalone(*c);
        addStandalone(*c);
    }
}

void PhysicsWorld::Impl::applyProperties(RigidBody& b, bool readd) {
    auto& s = *b.state_;
    btRigidBody& rb = *s.rb;
    // Read before applyMass, which overwrites s.kinematic; the later steps still need to know that
    // the kind changed.
    const bool kinematicChanged = s.kinematic != b.isKinematic;
    if (s.mass != b.mass || kinematicChanged || s.constraints != b.constraints) applyMass(b, kinematicChanged);
    if (s.useGravity != b.useGravity || kinematicChanged || readd) s.useGravity = b.useGravity;
    rb.setGravity(b.useGravity && !b.isKinematic ? gravity : btVector3(0, 0, 0));
    if (s.drag != b.drag || s.angularDrag != b.angularDrag) {
        s.drag = b.drag;
        s.angularDrag = b.angularDrag;
        rb.setDamping(dampingFor(b.drag), dampingFor(b.angularDrag));
    }
    if (s.ccd != b.collisionDetectionMode || kinematicChanged || s.ccdDirty) applySweeps(b);
    if ((kinematicChanged || readd) && s.inWorld) {
        // The pair filter reads the kind when pairs are made: re-add so that pairs are remade.
        removeBodyFromWorld(b);
        // This also renews the byDepth entry, which only dynamic bodies have.
        addBodyToWorld(b);
        for (Collider* c : s.triggers) {
            removeStandalone(*c);
            addStandalone(*c);
        }
    }
}

void PhysicsWorld::Impl::applyMass(RigidBody& b, bool kinematicChanged) {
    auto& s = *b.state_;
    btRigidBody& rb = *s.rb;
    s.mass = b.mass;
    s.kinematic = b.isKinematic;
    s.constraints = b.constraints;
    // Bullet takes mass 0 for a static body, so a dynamic one gets at least 0.001. s.mass keeps
    // the unclamped value; otherwise a mass of 0 would look changed on every call.
    const float m = std::max(b.mass, 1e-3f);
    if (b.isKinematic) {
        // Static as well, as Bullet's manual has kinematic bodies: Bullet's loops over its moving
        // bodies in every substep (gravity, integration, sweeps, sleep) then pass them by. The step
        // applies Bullet's sleep rule for kinematic bodies itself.
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        // An empty shape has no inertia to compute, so a body without solids gets a tenth of its
        // mass on each axis: 0.2 for mass 2.
        if (s.solids.empty()) inertia = btVector3(1, 1, 1) * (0.1f * m);
        else s.shape->calculateLocalInertia(m, inertia);
        rb.setCollisionFlags(rb.getCollisionFlags() &
                             ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
        rb.setMassProps(m, inertia);
        const RigidbodyConstraints c = b.constraints;
        rb.setLinearFactor(factorFor(c, RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezePositionY,
                                     RigidbodyConstraints::FreezePositionZ));
        rb.setAngularFactor(factorFor(c, RigidbodyConstraints::FreezeRotationX, RigidbodyConstraints::FreezeRotationY,
                                      RigidbodyConstraints::FreezeRotationZ));
        // A body that cannot turn never spins: the solver's gyroscopic term of every substep is
        // zero for it (the race's cars).
        if (rb.getAngularFactor().isZero()) rb.setFlags(rb.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        else rb.setFlags(rb.getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        if (kinematicChanged) {
            // The velocity Bullet derived from code's moves of a kinematic body is not the body's
            // own: it starts at rest, as a body does that code placed there.
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            // The factors act on impulses only, so speed already present on a newly frozen axis
            // would go on. With FreezePositionY, (3, 2, 0) becomes (3, 0, 0).
            rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
            rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
        }
        rb.updateInertiaTensor();
    }
    rb.forceActivationState(ACTIVE_TAG);
    // The argument is needed for kinematic bodies, which Bullet otherwise leaves as they are. The
    // call also restarts the time counted towards sleep.
    rb.activate(true);
    s.hasWritten = false;
}

void PhysicsWorld::Impl::applySweeps(RigidBody& b) {
    auto& s = *b.state_;
    btRigidBody& rb = *s.rb;
    s.ccd = b.collisionDetectionMode;
    s.ccdDirty = false;
    if (b.collisionDetectionMode == CollisionDetectionMode::Continuous && self.continuousCollision_ &&
        !s.solids.empty()) {
        btVector3 mn, mx;
        s.shape->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 half = (mx - mn) * 0.5f;
        // Half the smallest extent of the bounds, at least 0.01. Bounds of 1 x 0.4 x 2 give r =
        // 0.2; with a thickness of 0.1 the body is swept once it moves more than 0.25 in a
        // substep, using a sphere of radius 0.16.
        const float r = std::max(std::min({half.x(), half.y(), half.z()}), 0.01f);
        rb.setCcdMotionThreshold(r + self.continuousThickness_ * 0.5f);
        rb.setCcdSweptSphereRadius(r * 0.8f);
    } else {
        // A threshold of 0 switches sweeping off in Bullet.
        rb.setCcdMotionThreshold(0);
        rb.setCcdSweptSphereRadius(0);
    }
}

void PhysicsWorld::Impl::addBodyToWorld(RigidBody& b) {
    auto& s = *b.state_;
    if (s.inWorld) return;
    // Set before the body is added, because PairFilter reads both values to decide on its pairs.
    s.rb->setUserIndex(kHasBody | (s.kinematic ? 0 : kDynamic));
    s.rb->setUserIndex2(s.id);
    // Bullet puts a static (here: kinematic) body to sleep as it is added; it keeps its state.
    const int activation = s.rb->getActivationState();
    world.addRigidBody(s.rb.get(), static_cast<int>(s.groupBits), static_cast<int>(maskFor(s.groupBits)));
    s.rb->forceActivationState(activation);
    s.rb->setGravity(s.useGravity && !s.kinematic ? gravity : btVector3(0, 0, 0));
    s.inWorld = true;
    s.listIndex = static_cast<int>(bodies.size());
    bodies.push_back(&b);
    // Only physics moves dynamic bodies, so only they are written back (a change of kind re-adds).
    s.depthIndex = -1;
    if (s.kinematic) return;
    // The depth is stored so that removal finds the same bucket even if the transform has been
    // given another parent since. A depth of 3 with only two buckets grows the list to four.
    s.depth = depthOf(b.transform());
    if (byDepth.size() <= static_cast<size_t>(s.depth)) byDepth.resize(static_cast<size_t>(s.depth) + 1);
    auto& bucket = byDepth[static_cast<size_t>(s.depth)];
    s.depthIndex = static_cast<int>(bucket.size());
    bucket.push_back(&b);
}

void PhysicsWorld::Impl::removeBodyFromWorld(RigidBody& b) {
    auto& s = *b.state_;
    if (!s.inWorld) return;
    tumble.forget(*s.rb);
    if (s.tumbling) leaveTumble(b, &b);
    else world.removeRigidBody(s.rb.get());
    s.inWorld = false;
    swapRemove(bodies, s.listIndex, [](RigidBody& x) -> int& { return x.state_->listIndex; });
    if (s.depthIndex >= 0)
        swapRemove(byDepth[static_cast<size_t>(s.depth)], s.depthIndex,
                   [](RigidBody& x) -> int& { return x.state_->depthIndex; });
}

// ---------------------------------------------------------------------------------------------
// Joints

bool PhysicsWorld::Impl::makeJoint(Joint& j) {
    // False means that no joint was made; flush() keeps the joint pending and tries again unless
    // it was destroyed or left this world.
    if (!j.isActiveAndEnabled() || j.destroyed()) return false;
    RigidBody* a = j.getComponent<RigidBody>();
    if (!a || a->world_ != &self || !a->state_ || !a->state_->inWorld) return false;
    RigidBody* b = j.connectedBody.tryGet();
    // A reference that is set but no longer resolves differs from an empty one: an empty one ties
    // the joint to the world instead.
    if (j.connectedBody.raw() && !b) return false;  // the connected body is gone
    if (b && (b->world_ != &self || !b->state_ || !b->state_->inWorld || b == a)) return false;
    // A new joint joins its bodies in the main world; they tumble again from the next step.
    leaveTumble(*a);
    if (b) leaveTumble(*b);

    auto& sa = *a->state_;
    const Vec3 scale = a->transform().lossyScale();
    Vec3 x = math::normalized(j.axis);
    if (x == Vec3(0.0f)) x = {1, 0, 0};
    // Removes the part of the second axis that lies along x, leaving y perpendicular: x = (1, 0,
    // 0) and (1, 1, 0) give y = (0, 1, 0).
    Vec3 y = j.secondaryAxis() - x * glm::dot(j.secondaryAxis(), x);
    y = math::normalized(y);
    // The two axes were parallel, or the second was zero. Any perpendicular will do, so it is
    // built from world up, or from world X when x is itself nearly vertical and the cross product
    // would shrink towards zero.
    if (y == Vec3(0.0f)) y = math::normalized(glm::cross(std::abs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), x));
    if (y == Vec3(0.0f)) y = {0, 1, 0};
    const Vec3 z = glm::cross(x, y);
    // The constructor takes rows, so this order makes x, y and z the columns.
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    // The anchor is in the object's scaled space, while Bullet measures from the centre of mass.
    btTransform frameA(basis, toBt(j.anchor * scale - sa.com));
    const btTransform worldFrame = sa.rb->getWorldTransform() * frameA;
    // Frame B is the same point and orientation seen from the other body, so the joint starts
    // without error wherever the bodies are now. Without a second body it stays in world space.
    btTransform frameB = b ? b->state_->rb->getWorldTransform().inverse() * worldFrame : worldFrame;
    j.constraint_ = j.makeConstraint(*sa.rb, b ? b->state_->rb.get() : nullptr, frameA, frameB);
    if (!j.constraint_) return false;
    world.addConstraint(j.constraint_.get(), !j.enableCollision);
    j.bodyA_ = a;
    j.bodyB_ = b;
    sa.joints.push_back(&j);
    if (b) b->state_->joints.push_back(&j);
    joints.push_back(&j);
    return true;
}

void PhysicsWorld::Impl::breakJoint(Joint& j) {
    if (!j.constraint_) return;
    // Islands change worlds as a whole, joints included, so body A alone tells which world holds
    // the constraint.
    const bool tumbling = j.bodyA_ && j.bodyA_->state_ && j.bodyA_->state_->tumbling;
    (tumbling ? tumble.world() : world).removeConstraint(j.constraint_.get());
    // Freed only once the world has let go of its pointer. The joint is not queued here;
    // bodyDisabled does that when it wants the joint back.
    j.constraint_.reset();
    if (j.bodyA_ && j.bodyA_->state_) std::erase(j.bodyA_->state_->joints, &j);
    if (j.bodyB_ && j.bodyB_->state_) std::erase(j.bodyB_->state_->joints, &j);
    j.bodyA_ = j.bodyB_ = nullptr;
    std::erase(joints, &j);
}

// ---------------------------------------------------------------------------------------------

void PhysicsWorld::Impl::refreshFilters() {
    filterDirty = false;
    // Brings every island back first, because the loop below adds each body to the main world.
    leaveTumbleAll();
    // Copies, because removing and adding reorders the lists being walked.
    auto bodiesCopy = bodies;
    for (RigidBody* b : bodiesCopy) {
        removeBodyFromWorld(*b);
        addBodyToWorld(*b);
    }
    auto st = standalone;
    for (Collider* c : st) {
        removeStandalone(*c);
        addStandalone(*c);
    }
}

void PhysicsWorld::Impl::flush() {
    // Colliders come first because attaching or detaching a solid marks its body dirty, and the
    // next loop then rebuilds that body once for all its changes.
    while (!pendingColliders.empty()) {
        auto list = std::move(pendingColliders);
        pendingColliders.clear();
        // All indices are cleared before any work, so a collider queued again meanwhile goes into
        // the new list and is handled by another round of the loop.
        for (Collider* c : list) c->state_->pendingIndex = -1;
        for (Collider* c : list) {
            detachCollider(*c);
            attachCollider(*c);
        }
    }
    while (!pendingBodies.empty()) {
        auto list = std::move(pendingBodies);
        pendingBodies.clear();
        for (RigidBody* b : list) b->state_->pendingIndex = -1;
        for (RigidBody* b : list)
            if (b->state_->shapeDirty) rebuildBody(*b);
    }
    // Runs after the bodies are rebuilt, so none of those added again has an outdated shape.
    if (filterDirty) refreshFilters();
    if (!pendingJoints.empty()) {
        // Joints come last, since makeJoint needs both bodies in the world. There is one pass and
        // no loop: a joint that can't be made yet goes back into the list and would keep a loop
        // running forever.
        auto list = pendingJoints;
        pendingJoints.clear();
        for (Joint* j : list)
            if (!makeJoint(*j) && j->world_ == &self && !j->destroyed()) pendingJoints.push_back(j);
    }
}

}  // namespace eng
