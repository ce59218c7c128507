// Ray and sphere-overlap queries. Bullet filters by collision object; layers, triggers and
// destroyed objects are filtered per collider here, since a body's compound holds colliders of
// several objects.
#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RigidBody.h"

namespace eng {

namespace {

// A stand-in is a copy of a main-world object, which answers for it.
bool standIn(const btBroadphaseProxy* proxy) {
    return TumbleWorld::isStandIn(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// Final say on one collider, used by both callbacks once the child shape is resolved. A null
// collider, which colliderOf returns for an object without an owner or a child index out of range,
// is refused here, so callers need no check of their own.
bool accepts(const Collider* c, LayerMask mask, bool hitTriggers) {
    if (!c || c->destroyed() || !c->isActiveAndEnabled()) return false;
    if (!mask.contains(c->gameObject().layer())) return false;
    return hitTriggers || !c->isTrigger;
}

// One accepted ray hit. The fraction runs from 0 at the ray's start to 1 at its end, and makeHit
// turns it into a distance. The collider is a raw pointer, held only while the query runs.
struct RayHitRecord {
    btScalar fraction;
    btVector3 normal;
    Collider* collider;
};

// Gathers ray hits in one of two modes: the nearest alone, or all of them. The same object is
// passed through both worlds, so its hits and closest fraction carry over from the first test to
// the second.
struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(const PhysicsWorld::Impl& w, LayerMask m, bool triggers, bool all)
        : world(w), mask(m), hitTriggers(triggers), collectAll(all) {}

    // Coarse test on the layer bits of the whole collision object. A body with colliders on layers
    // 2 and 5 can carry both bits, so a mask of layer 5 alone lets it through, and accepts() then
    // drops the layer 2 collider.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask.bits) != 0 && !standIn(proxy);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Without shape info there is no child index; -1 still resolves when the object belongs to
        // a single collider or its body has just one solid.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world.colliderOf(r.m_collisionObject, child);
        // Returning the unchanged fraction keeps a refused collider from shortening the ray, so
        // whatever lies behind it can still be hit.
        if (!accepts(c, mask, hitTriggers)) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        // The closest fraction stays as it was, so Bullet goes on reporting farther hits, in the
        // second world too.
        if (collectAll) {
            hits.push_back({r.m_hitFraction, n, c});
            return m_closestHitFraction;
        }
        if (r.m_hitFraction <= m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            // Replaces the earlier record, so in this mode the list holds one hit at most.
            hits.assign(1, {r.m_hitFraction, n, c});
        }
        return m_closestHitFraction;
    }

    const PhysicsWorld::Impl& world;
    LayerMask mask;
    bool hitTriggers;
    bool collectAll;
    std::vector<RayHitRecord> hits;
};

// Collects the distinct colliders that touch the query sphere, across both worlds. Its return
// values carry nothing; the result is the found list.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const PhysicsWorld::Impl& w, LayerMask m, bool triggers, const GameObject* ex)
        : world(w), mask(m), hitTriggers(triggers), exclude(ex) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if ((static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask.bits) == 0 || standIn(proxy)) return false;
        return !excludeObject || proxy->m_clientObject != excludeObject;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int index0,
                             const btCollisionObjectWrapper* b, int, int index1) override {
        // The query sphere is one side; the world's object the other.
        const bool aIsQuery = a->getCollisionObject() == query;
        const btCollisionObjectWrapper* other = aIsQuery ? b : a;
        int child = aIsQuery ? index1 : index0;
        // With no child index on the contact itself, the wrapper's own index names the child of
        // the compound.
        if (child < 0) child = other->m_index;
        // A positive distance is a gap: Bullet also reports points that are near without touching.
        if (cp.getDistance() > 0) return 0;
        Collider* c = world.colliderOf(other->getCollisionObject(), child);
        if (!accepts(c, mask, hitTriggers)) return 0;
        if (exclude && excluded(*c)) return 0;
        // One collider can give several contact points, yet it is listed once, in the order first
        // found.
        if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }

    // Covers the excluded object's own colliders and those on other objects that are attached to
    // its body, including any with a collision object of their own, which the pointer test in
    // needsCollision does not catch.
    bool excluded(const Collider& c) const {
        if (&c.gameObject() == exclude) return true;
        const RigidBody* b = c.attachedRigidbody();
        return b && &b->gameObject() == exclude;
    }

    const PhysicsWorld::Impl& world;
    LayerMask mask;
    bool hitTriggers;
    const GameObject* exclude;
    /// The excluded object's own collision object (its body), skipped before any shape test.
    const void* excludeObject = nullptr;
    const btCollisionObject* query = nullptr;
    std::vector<Collider*> found;
};

}  // namespace

void PhysicsWorld::Impl::rayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) {
    // The nearest hit of both worlds: the second test starts from the first one's closest fraction.
    world.rayTest(from, to, cb);
    if (!tumbling.empty()) tumble.world().rayTest(from, to, cb);
}

// Gives the length to cast. A negative distance becomes 0, which the callers answer with no hits;
// infinity and NaN take the path through the world bounds.
float PhysicsWorld::Impl::rayLength(const btVector3& from, float maxDistance) {
    if (std::isfinite(maxDistance)) return std::max(maxDistance, 0.0f);
    // An unlimited ray only has to leave the world's bounds; a short ray keeps hit points precise.
    btVector3 mn, mx;
    broadphase.getBroadphaseAabb(mn, mx);
    if (!tumbling.empty()) {
        btVector3 tmn, tmx;
        tumble.broadphase().getBroadphaseAabb(tmn, tmx);
        mn.setMin(tmn);
        mx.setMax(tmx);
    }
    btScalar far = 0;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the corner: i = 5 takes max x, min y and max z. For bounds of
        // -10 to 10 on each axis and a ray from the centre, each corner is about 17.32 away, so
        // the length is about 18.32.
        const btVector3 corner((i & 1) ? mx.x() : mn.x(), (i & 2) ? mx.y() : mn.y(), (i & 4) ? mx.z() : mn.z());
        far = std::max(far, (corner - from).length());
    }
    return static_cast<float>(far) + 1.0f;
}

namespace {

RaycastHit makeHit(const RayHitRecord& r, const Vec3& origin, const Vec3& dir, float length) {
    RaycastHit h;
    // Holds because dir has unit length and the ray ends at origin + dir * length: a fraction of
    // 0.25 on a length of 40 is a distance of 10.
    h.distance = static_cast<float>(r.fraction) * length;
    h.point = origin + dir * h.distance;
    h.normal = math::normalized(toVec(r.normal));
    h.collider = r.collider;
    h.rigidbody = r.collider->attachedRigidbody();
    return h;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask mask, QueryTriggers triggers) {
    impl_->flush();
    const Vec3 dir = math::normalized(direction);
    if (dir == Vec3(0.0f)) return std::nullopt;
    const btVector3 from = toBt(origin);
    const float length = impl_->rayLength(from, maxDistance);
    if (length <= 0) return std::nullopt;
    const bool hitTriggers =
        triggers == QueryTriggers::UseGlobal ? queriesHitTriggers : triggers == QueryTriggers::Collide;
    RayCallback cb(*impl_, mask, hitTriggers, false);
    impl_->rayTest(from, toBt(origin + dir * length), cb);
    if (cb.hits.empty()) return std::nullopt;
    return makeHit(cb.hits[0], origin, dir, length);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggers triggers) {
    impl_->flush();
    std::vector<RaycastHit> out;
    const Vec3 dir = math::normalized(direction);
    if (dir == Vec3(0.0f)) return out;
    const btVector3 from = toBt(origin);
    const float length = impl_->rayLength(from, maxDistance);
    if (length <= 0) return out;
    const bool hitTriggers =
        triggers == QueryTriggers::UseGlobal ? queriesHitTriggers : triggers == QueryTriggers::Collide;
    RayCallback cb(*impl_, mask, hitTriggers, true);
    impl_->rayTest(from, toBt(origin + dir * length), cb);
    // Hits arrive in no distance order, and those of the second world follow the first's. Equal
    // fractions keep the order in which they were found.
    std::stable_sort(cb.hits.begin(), cb.hits.end(),
                     [](const RayHitRecord& a, const RayHitRecord& b) { return a.fraction < b.fraction; });
    out.reserve(cb.hits.size());
    for (const auto& r : cb.hits) out.push_back(makeHit(r, origin, dir, length));
    return out;
}

std::vector<Ref<Collider>> PhysicsWorld::overlapSphere(const Vec3& center, float radius, LayerMask mask,
                                                       QueryTriggers triggers, const GameObject* exclude) {
    impl_->flush();
    std::vector<Ref<Collider>> out;
    // Written as a negation so that NaN is refused along with negative radii. A radius of 0 passes
    // and is raised to 0.0001 below.
    if (!(radius >= 0)) return out;
    const bool hitTriggers =
        triggers == QueryTriggers::UseGlobal ? queriesHitTriggers : triggers == QueryTriggers::Collide;
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe is never added to a world; it lives on the stack for the contact tests alone.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapCallback cb(*impl_, mask, hitTriggers, exclude);
    cb.query = &probe;
    if (exclude)
        if (const RigidBody* b = exclude->getComponent<RigidBody>(); b && b->state() && b->state()->inWorld)
            cb.excludeObject = b->state()->rb.get();
    impl_->world.contactTest(&probe, cb);
    if (!impl_->tumbling.empty()) impl_->tumble.world().contactTest(&probe, cb);
    out.reserve(cb.found.size());
    for (Collider* c : cb.found) out.emplace_back(c);
    return out;
}

// Answers from the pairs of the last finished step, since endStep swaps them into prevPairs; later
// moves do not show until the next step. Keys hold the smaller creation index first, as
// scanManifolds builds them, so indices 7 and 3 look up {3, 7} in either argument order.
bool PhysicsWorld::touching(const Collider& a, const Collider& b) const {
    const uint64_t i0 = a.creationIndex(), i1 = b.creationIndex();
    return impl_->prevPairs.count(i0 < i1 ? PairKey{i0, i1} : PairKey{i1, i0}) != 0;
}

}  // namespace eng
