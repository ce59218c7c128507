#pragma once
// Simulation data behind the physics components; used only by the physics library's sources.
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace eng {

class Collider;
class RigidBody;
class Joint;

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& p, const Quat& r) { return btTransform(toBt(r), toBt(p)); }

/// Removes the element at `index` by moving the last one into its place; indexOf(element) is where
/// an element keeps its index (set to -1 for the removed one).
template <class T>
void swapRemove(std::vector<T*>& v, int& index, auto&& indexOf) {
    if (index < 0) return;
    const size_t i = static_cast<size_t>(index);
    if (i + 1 != v.size()) {
        v[i] = v.back();
        indexOf(*v[i]) = index;
    }
    v.pop_back();
    index = -1;
}

/// Bits kept in each collision object's user index, read by the pair filter.
/// kStandIn: a copy in the tumble world of a main-world object.
enum ObjectFlags : int { kHasBody = 1, kDynamic = 2, kTrigger = 4, kStandIn = 8 };

/// What a collision object stands for: one collider (static or trigger) or one body.
struct ObjectOwner {
    Collider* collider = nullptr;
    RigidBody* body = nullptr;
    /// Index of the object's stand-in in the tumble world, or -1.
    int standIn = -1;
};

struct ColliderState {
    std::unique_ptr<btCollisionShape> shape;
    Vec3 shapeScale{1.0f};
    /// Own collision object for static colliders and triggers; solids of a body live in its shape.
    std::unique_ptr<btCollisionObject> object;
    ObjectOwner owner;
    /// The body this collider is attached to, or nullptr.
    RigidBody* body = nullptr;
    /// Pose relative to the body's object frame (attached colliders), centre included.
    btTransform toBodyObject = btTransform::getIdentity();
    uint64_t stamp = 0;
    int layer = 0;
    bool trigger = false;
    /// Index in the world's pending list, or -1.
    int pendingIndex = -1;
    /// Index in the world's standalone list, or -1.
    int standaloneIndex = -1;
    /// Index in the world's list of static colliders moved or re-layered since the last step, or -1.
    int changedIndex = -1;
    /// Values the shape was built from (to notice edits).
    Vec3 builtCenter{0.0f};
    Vec3 builtExtents{0.0f};
};

struct BodyState {
    // What the per-step loop reads for every body comes first, in as few cache lines as it fits.
    std::unique_ptr<btRigidBody> rb;
    uint64_t stamp = 0;
    Vec3 com{0.0f};  // centre of mass in the object's frame (unrotated, scaled)
    // Values applied to the simulation (to notice field edits).
    float mass = -1, drag = -1, angularDrag = -1;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
    int layer = 0;
    int depth = 0;
    int depthIndex = -1;  // index in its depth bucket (dynamic bodies only), or -1
    bool useGravity = true, kinematic = false;
    bool ccdDirty = false;  // the world's continuous-collision switch changed
    bool hasForce = false;
    // Code placed this dynamic body for the current step (its transform was written), and for the
    // one before.
    bool placed = false, placedBefore = false;
    bool hasWritten = false;
    bool kinMoving = false;
    bool tumbling = false;  // in the tumble world
    int tumbleIndex = -1;   // index in the world's tumbling list, or -1
    uint32_t islandMark = 0;
    std::vector<Collider*> triggers;  // attached triggers (own objects)
    // Kinematic motion over the substeps of one step.
    btTransform kinStart = btTransform::getIdentity();
    btTransform kinTarget = btTransform::getIdentity();
    // The pose the write-back last left in the transform, as the transform reads it back: a write
    // that leaves it there (an ancestor written with the pose it had) does not place the body.
    btTransform written = btTransform::getIdentity();

    std::unique_ptr<btCollisionShape> ownShape;  // compound or empty placeholder
    btCollisionShape* shape = nullptr;           // what the body uses
    ObjectOwner owner;
    std::vector<Collider*> solids;  // in compound child order
    std::vector<Joint*> joints;     // joints that use this body (either side)
    int id = 0;
    int listIndex = -1;  // index in world bodies
    int pendingIndex = -1;
    bool inWorld = false;
    bool shapeDirty = true;
    uint32_t groupBits = 0;
    // Forces to apply in every substep of the next step.
    btVector3 force{0, 0, 0}, torque{0, 0, 0};
    // Velocities before the solver of the current substep.
    btVector3 preLin{0, 0, 0}, preAng{0, 0, 0};
};

}  // namespace eng

#include <unordered_map>

#include "platform/core/Ref.h"
#include "platform/physics/Contact.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TumbleWorld.h"

namespace eng {

/// Key of a pair of colliders (creation indices, smaller first).
struct PairKey {
    uint64_t a = 0, b = 0;
    bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
    size_t operator()(const PairKey& k) const noexcept {
        return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
    }
};

/// Decides which collision objects may pair: the layer matrix, never two parts of one body, and
/// static or kinematic objects only against dynamic ones (triggers against anything with a body).
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

/// The main Bullet world: Bullet's step derives every awake kinematic body's velocity from its
/// poses, walking all collision objects; this one walks only the kinematic bodies of the step.
struct MainWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void saveKinematicState(btScalar timeStep) override {
        for (btRigidBody* rb : kinematic) rb->saveKinematicState(timeStep);
    }
    /// This step's awake kinematic bodies (those code moved, woken, and those it left).
    std::vector<btRigidBody*> kinematic;
};

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& self);
    ~Impl();
    /// Bullet's pools of contact manifolds and collision algorithms. Its default of 4,096 each is
    /// 4 MB (1,000 pages) touched when the world is made; a race keeps a few hundred of either,
    /// and past the pool Bullet takes from the heap.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }

    PhysicsWorld& self;
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    MainWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    TumbleWorld tumble{config, filter, &Impl::nearCallback};
    btVector3 gravity{0, -9.81f, 0};

    std::vector<RigidBody*> bodies;
    std::vector<std::vector<RigidBody*>> byDepth;  // dynamic bodies by transform depth (write-back order)
    std::vector<Collider*> standalone;
    std::vector<Collider*> changedStandalone;  // static colliders to re-place at the next step
    std::vector<Collider*> pendingColliders;
    std::vector<RigidBody*> pendingBodies;
    std::vector<Joint*> pendingJoints;
    std::vector<Joint*> joints;
    std::vector<RigidBody*> movingTriggers;              // kinematic bodies moved this step that carry triggers
    std::vector<RigidBody*> dynamicBodies;               // this step's dynamic bodies
    std::vector<RigidBody*> mainDynamic, tumbleDynamic;  // the same, by the world that steps them
    std::vector<RigidBody*> tumbling;                    // bodies in the tumble world
    uint32_t islandMark = 0;                             // visit mark of the last island walk
    std::vector<btRigidBody*> stillKinematic;            // awake kinematic bodies that code left where they were
    std::vector<RigidBody*> forced;                      // bodies with forces for this step
    bool substepping = false;
    btScalar stepLength = 0.02f;
    int nextBodyId = 1;
    bool filterDirty = false;

    // Contact pairs: touching at the end of the previous step, and in this step.
    std::unordered_set<PairKey, PairKeyHash> prevPairs, curPairs;
    struct Began {
        Ref<Collider> a, b;
        Vec3 relVelB{0.0f};                // velocity of b minus velocity of a
        std::vector<ContactPoint> points;  // normals from b towards a
        bool trigger = false;
    };
    std::vector<Began> began;

    // Membership
    void bodyEnabled(RigidBody& b);
    void bodyDisabled(RigidBody& b);
    void colliderEnabled(Collider& c);
    void colliderDisabled(Collider& c);
    void jointEnabled(Joint& j);
    void jointDisabled(Joint& j);
    void markBodyDirty(RigidBody& b);
    void flush();

    // Helpers
    void detachCollider(Collider& c);
    void attachCollider(Collider& c);
    void rebuildBody(RigidBody& b);
    void applyProperties(RigidBody& b, bool forceReadd);
    void applyMass(RigidBody& b, bool kinematicChanged);
    void applySweeps(RigidBody& b);
    void addBodyToWorld(RigidBody& b);
    void removeBodyFromWorld(RigidBody& b);
    void addStandalone(Collider& c);
    void removeStandalone(Collider& c);
    void placeStandalone(Collider& c);
    void standaloneChanged(Collider& c);
    void placeAttachedTriggers(RigidBody& b);
    bool makeJoint(Joint& j);
    void breakJoint(Joint& j);
    void refreshFilters();
    uint32_t maskFor(uint32_t groupBits) const;
    Collider* colliderOf(const btCollisionObject* o, int childIndex) const;
    btTransform objectFrame(RigidBody& b) const;

    // Tumble world membership: a body moves with its island, the bodies its joints join.
    std::vector<RigidBody*> islandOf(RigidBody& b);
    /// The joints of an island, each once (a joint is listed by both of its bodies), in the order
    /// of the world they are in.
    static std::vector<Joint*> jointsOf(const std::vector<RigidBody*>& island, const btDiscreteDynamicsWorld& in);
    void enterTumble(const std::vector<RigidBody*>& island);
    /// Brings b's island back to the main world, except `leaving` (a body on its way out).
    void leaveTumble(RigidBody& b, RigidBody* leaving = nullptr);
    void leaveTumbleAll();
    /// Islands that start to tumble or stop (code drives a body, or all of them sleep).
    void sortIslands();
    /// Stand-ins for what the tumbling bodies can meet this step.
    void gatherStandIns(double fixedDt);
    /// The main world's objects that one body can reach within a step, oldest first.
    std::vector<const btCollisionObject*> nearby(const btRigidBody& rb, btScalar dt);

    // Step
    void step(double fixedDt);
    void syncBodies();
    void syncBody(RigidBody& b);
    void syncStatics();
    void applyForces();
    int stepMain(double fixedDt);
    int stepTumble(double fixedDt);
    void endStep();
    void scanContacts(btCollisionDispatcher& d);
    void scanManifolds(btCollisionDispatcher& d);
    /// The narrowphase of one broadphase pair (Bullet's, except for pairs that cannot touch).
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    /// Bullet's tick callbacks around each substep.
    static void beforeSubstep(btDynamicsWorld* w, btScalar timeStep);
    static void afterSubstep(btDynamicsWorld* w, btScalar timeStep);
    void updateDepth(RigidBody& b);
    /// Clears a slow body's velocity and lets it sleep after its own delay (once per substep).
    void settle(RigidBody& b);
    /// Bullet's sleep rule for a kinematic body after a substep of this length.
    static void sleepKinematic(btRigidBody& rb, btScalar timeStep);
    void writeBack();
    void deliver();
    float rayLength(const btVector3& from, float maxDistance);
    void rayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb);
};

}  // namespace eng
