/*
 * Runs the traffic scenario directly on Bullet: kinematic cars follow waypoint lanes past ragdolls
 * that either tumble or are posed by code. Construction lays the ground, the lanes, the ragdolls
 * and then the cars. Each step first moves what code controls, then lets Bullet simulate, and then
 * reads the results: newly begun contacts and the cars found near a rotating selection of cars.
 * The step counter drives shoves, poses, look-arounds and lane-change locks, so it advances last.
 * The world holds only raw pointers; bodies, shapes and joints are owned by this object.
 */
#include "PlainTraffic.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "RaceSettings.h"
#include "TrafficLayout.h"

namespace bench {

namespace {

btVector3 bt(const eng::Vec3& v) { return {v.x, v.y, v.z}; }

// Cars get a filter group of their own, so that the look-around can ask for cars only.
constexpr int kCarGroup = 1 << 6;

}  // namespace

// substeps_ must be settled before buildRagdoll(), which sets up continuous collision only when it
// is above zero.
PlainTraffic::PlainTraffic(int cars, bool raceLike, bool animated) : animated_(animated), lookShape_(kOverlapRadius) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    if (raceLike) {
        // Like the race: its substeps while a runner tumbles, its rest rate while all are animated.
        substeps_ = animated ? raceSettings().restSubsteps : raceSettings().substeps;
        world_.getSolverInfo().m_numIterations = raceSettings().iterations;
    }
    const float length = laneLength(cars);
    // Box sizes are half extents. With the centre at y -0.5 the top face lies at y 0, and in z the
    // ground runs from -50 to length + 50.
    shapes_.push_back(std::make_unique<btBoxShape>(btVector3(40, 0.5f, (length + 100) * 0.5f)));
    btRigidBody::btRigidBodyConstructionInfo ground(0, nullptr, shapes_.back().get());
    ground.m_startWorldTransform.setOrigin(btVector3(12, -0.5f, length * 0.5f));
    ground_ = std::make_unique<btRigidBody>(ground);
    world_.addRigidBody(ground_.get());

    for (int k = 0; k < kLanes; ++k) {
        lanes_.emplace_back();
        for (int i = 0; i < pointsPerLane(cars); ++i) lanes_.back().push_back(bt(lanePoint(k, i)));
    }
    for (int r = 0; r < kRagdolls; ++r) buildRagdoll(r);
    if (animated_) animate();

    shapes_.push_back(std::make_unique<btBoxShape>(bt(kCarSize * 0.5f)));
    carShape_ = shapes_.back().get();
    for (int i = 0; i < cars; ++i) addCar(i);
}

// Everything leaves the world before its owner frees it, joints first because each one refers to
// two bodies.
PlainTraffic::~PlainTraffic() {
    for (auto& j : joints_) world_.removeConstraint(j.get());
    for (auto& b : bones_) world_.removeRigidBody(b.get());
    for (auto& c : cars_) world_.removeRigidBody(c.body.get());
    world_.removeRigidBody(ground_.get());
}

void PlainTraffic::addCar(int i) {
    const CarStart s = carStart(i);
    Car c;
    c.lane = s.lane;
    c.current = s.current;
    c.lookAhead = looksAhead(s.lane);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, carShape_);
    info.m_startWorldTransform.setOrigin(bt(s.position));
    c.body = std::make_unique<btRigidBody>(info);
    // Bullet's manual: a body moved by code is kinematic and never deactivated.
    c.body->setCollisionFlags(c.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    c.body->setActivationState(DISABLE_DEACTIVATION);
    // A non-negative user index marks a body as a car for the ray in drive(); Bullet's default is
    // -1, which the ground and the ragdolls keep.
    c.body->setUserIndex(i);
    // The mask leaves out static bodies and other cars, so Bullet makes no pairs for car against
    // ground or car against car.
    world_.addRigidBody(c.body.get(), kCarGroup,
                        btBroadphaseProxy::AllFilter & ~(btBroadphaseProxy::StaticFilter | kCarGroup));
    cars_.push_back(std::move(c));
}

// Needs at least one car. The body leaves the world before pop_back() destroys it.
void PlainTraffic::removeLastCar() {
    world_.removeRigidBody(cars_.back().body.get());
    cars_.pop_back();
}

void PlainTraffic::step() {
    const auto dt = static_cast<btScalar>(kStep);
    if (animated_) animate();
    else if (steps_ % kShovePeriod == 0)
        for (int r = 0; r < kRagdolls; ++r) {
            // Bones are stored ragdoll after ragdoll, so r times the part count is the first part
            // of ragdoll r.
            btRigidBody& p = *bones_[static_cast<size_t>(r) * ragdollParts().size()];
            // A sleeping body would not move on a new velocity alone, so it is woken first.
            p.activate(true);
            p.setLinearVelocity(p.getLinearVelocity() + bt(shove(r, steps_)));
        }
    // Cars move before the simulation so that this tick's collision detection sees their new
    // places.
    for (auto& c : cars_) drive(c, dt);
    // Bullet's defaults: a fixed step of 1/60 s and at most one of them per call, so each 0.02 s
    // tick runs exactly one internal step (the world falls a little behind the clock).
    if (substeps_ == 0) world_.stepSimulation(dt);
    else world_.stepSimulation(dt, substeps_, dt / static_cast<btScalar>(substeps_));
    scanContacts();
    lookAround();
    ++steps_;
}

void PlainTraffic::lookAround() {
    struct Near : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self = nullptr;
        std::unordered_set<const btCollisionObject*> found;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ContactResultCallback::needsCollision(proxy) && proxy->m_clientObject != self;
        }
        // Called per contact point, so one car may be reported several times; the set counts it
        // once. Points still apart are ignored, and the probe may be on either side of the pair.
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            if (cp.getDistance() <= 0)
                found.insert(a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject());
            return 0;
        }
        const btCollisionObject* probe = nullptr;
    };
    for (int k = overlapsAt(static_cast<int>(cars_.size()), steps_); k > 0; --k) {
        // The index carries on from step to step and wraps: with three cars the order is 0, 1, 2,
        // 0. The modulo also keeps it valid after a car is removed.
        const Car& car = cars_[nextLook_++ % cars_.size()];
        btCollisionObject probe;
        probe.setCollisionShape(&lookShape_);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), car.body->getWorldTransform().getOrigin()));
        Near cb;
        cb.self = car.body.get();
        cb.probe = &probe;
        cb.m_collisionFilterMask = kCarGroup;
        world_.contactTest(&probe, cb);
        carsNear_ += static_cast<int64_t>(cb.found.size());
    }
}

void PlainTraffic::drive(Car& c, btScalar dt) {
    // Flipping the lowest bit pairs lanes 0 with 1 and 2 with 3. All lanes have the same number of
    // points, so current stays valid after a change.
    const auto& lane = lanes_[static_cast<size_t>(c.laneNumber == 0 ? c.lane : c.lane ^ 1)];
    btTransform t = c.body->getWorldTransform();
    btVector3 pos = t.getOrigin();
    if ((lane[static_cast<size_t>(c.current)] - pos).length() < 0.2f) {
        if (++c.current >= static_cast<int>(lane.size())) c.current = 0;
    }
    const btVector3 target = lane[static_cast<size_t>(c.current)];
    const btVector3 d = target - pos;
    const btScalar dist = d.length();
    const btScalar maxStep = kCarSpeed * dt;
    // Landing exactly on a target within reach prevents overshoot and also avoids dividing by zero
    // when dist is 0.
    pos = dist <= maxStep ? target : pos + d * (maxStep / dist);
    t.setOrigin(pos);
    c.body->setWorldTransform(t);
    if (!c.lookAhead) return;
    const btVector3 from = pos + bt(kCarPoint);
    const btVector3 to = from + btVector3(0, 0, kLookAhead);
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    world_.rayTest(from, to, ray);
    // hasHit() comes first because the hit object is null without one. After a change at step 40,
    // the next can come at step 50 at the earliest.
    if (ray.hasHit() && ray.m_collisionObject->getUserIndex() >= 0 && steps_ >= c.lockedUntil) {
        c.laneNumber = 1 - c.laneNumber;
        c.lockedUntil = steps_ + 10;  // 0.2 s
    }
}

// Counts contacts that begin, not those that last: a pair touching in steps 5, 6 and 8 adds two to
// began_, at 5 and at 8.
void PlainTraffic::scanContacts() {
    // The usual manifold walk: a pair touches when one of its points has penetrated.
    const int n = dispatcher_.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
        for (int p = 0; p < m->getNumContacts(); ++p) {
            if (m->getContactPoint(p).getDistance() >= 0) continue;
            auto a = reinterpret_cast<uintptr_t>(m->getBody0()), b = reinterpret_cast<uintptr_t>(m->getBody1());
            // Ordering the addresses gives a pair the same key whichever body Bullet lists first.
            if (a > b) std::swap(a, b);
            const uint64_t key = (static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull) ^ b;
            if (cur_.insert(key).second && !prev_.count(key)) ++began_;
            break;
        }
    }
    prev_.swap(cur_);
    cur_.clear();
}

void PlainTraffic::buildRagdoll(int r) {
    const eng::Vec3 origin = ragdollOrigin(r);
    const auto& parts = ragdollParts();
    // Parent numbers count within one ragdoll, so they need this offset into bones_.
    const size_t first = bones_.size();
    for (const auto& p : parts) {
        std::unique_ptr<btCollisionShape> shape;
        if (p.direction == 0) shape = std::make_unique<btCapsuleShapeX>(p.radius, p.cylinder);
        else shape = std::make_unique<btCapsuleShape>(p.radius, p.cylinder);
        btVector3 inertia;
        shape->calculateLocalInertia(p.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(p.mass, nullptr, shape.get(), inertia);
        info.m_startWorldTransform.setOrigin(bt(origin + p.position));
        auto body = std::make_unique<btRigidBody>(info);
        // The scene's drag of 0.05 and 1.9 as Bullet damping (what the engine's bodies get).
        body->setDamping(0.0488f, 0.85f);
        if (substeps_ > 0 && raceSettings().continuous) {
            // The engine's sweep for a body that asks for continuous collision.
            btVector3 mn, mx;
            shape->getAabb(btTransform::getIdentity(), mn, mx);
            const btVector3 half = (mx - mn) * 0.5f;
            // This r hides the ragdoll number inside the block. Half extents of 0.1, 0.3 and 0.1
            // give r 0.1 and a swept radius of 0.08.
            const btScalar r = std::max(std::min({half.x(), half.y(), half.z()}), btScalar(0.01));
            body->setCcdMotionThreshold(r + raceSettings().continuousThickness * 0.5f);
            body->setCcdSweptSphereRadius(r * 0.8f);
        }
        if (animated_) {
            // Bullet's manual for a body moved by code, as the cars.
            body->setMassProps(0, btVector3(0, 0, 0));
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
        }
        world_.addRigidBody(body.get());
        bones_.push_back(std::move(body));
        shapes_.push_back(std::move(shape));
    }
    // Joints wait until all parts exist, since each needs both of its bodies. A negative parent
    // marks a part without a joint.
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& p = parts[i];
        if (p.parent < 0) continue;
        btRigidBody& a = *bones_[first + i];
        btRigidBody& b = *bones_[first + static_cast<size_t>(p.parent)];
        const eng::Vec3 x = glm::normalize(p.axis);
        // The starting y must not be parallel to the axis, or the next line would normalise a zero
        // vector. For axis (0, 1, 0) it is (1, 0, 0), and z becomes (0, 0, -1).
        eng::Vec3 y = std::abs(p.axis.y) > 0.5f ? eng::Vec3(1, 0, 0) : eng::Vec3(0, 1, 0);
        y = glm::normalize(y - x * glm::dot(x, y));
        const eng::Vec3 z = glm::cross(x, y);
        // Bullet takes the matrix row by row, so x, y and z end up as its columns.
        btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
        btTransform fa(basis, bt(p.pivot - p.position));
        // The same joint frame seen from the parent, so the two frames coincide in the starting
        // pose and the joint begins without strain.
        const btTransform fb = b.getWorldTransform().inverse() * (a.getWorldTransform() * fa);
        std::unique_ptr<btTypedConstraint> c;
        if (p.cone) {
            auto cone = std::make_unique<btConeTwistConstraint>(a, b, fa, fb);
            cone->setLimit(glm::radians(p.limitA), glm::radians(p.limitB), glm::radians(p.twist));
            c = std::move(cone);
        } else {
            // A Bullet hinge turns about its frame's z axis, while the frame here has the joint
            // axis on x. This rotation makes the old x the new z.
            const btMatrix3x3 xToZ(0, 0, 1, 1, 0, 0, 0, 1, 0);
            auto hinge = std::make_unique<btHingeConstraint>(a, b, btTransform(fa.getBasis() * xToZ, fa.getOrigin()),
                                                             btTransform(fb.getBasis() * xToZ, fb.getOrigin()), false);
            hinge->setLimit(glm::radians(p.limitA), glm::radians(p.limitB));
            c = std::move(hinge);
        }
        // The flag turns off collision between the two joined bodies, which meet at the joint.
        world_.addConstraint(c.get(), true);
        joints_.push_back(std::move(c));
    }
}

void PlainTraffic::animate() {
    const size_t count = ragdollParts().size();
    for (size_t r = 0; r * count < bones_.size(); ++r) {
        // The pose must list its parts in the order of ragdollParts(), as bones_ does. It depends
        // only on the ragdoll number and steps_.
        const auto pose = animatedPose(static_cast<int>(r), steps_);
        for (size_t i = 0; i < count; ++i)
            bones_[r * count + i]->setWorldTransform(btTransform(
                btQuaternion(pose[i].rotation.x, pose[i].rotation.y, pose[i].rotation.z, pose[i].rotation.w),
                bt(pose[i].position)));
    }
}

}  // namespace bench
