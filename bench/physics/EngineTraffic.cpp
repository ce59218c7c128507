/*
 * Drives a traffic scene of ground, lanes, copied cars and jointed ragdolls through a physics
 * world one fixed step at a time. The constructor builds everything, lanes before cars because
 * each car is pointed at two of them. Ragdolls are either kinematic and posed for each step, or
 * dynamic and shoved periodically. The step counter selects the pose, the shove and the number of
 * overlap queries. A second way of stepping wraps the ordinary one, compares contacts with
 * overlaps found along the motion, and keeps the pairs for the final tunnelling count.
 */
#include "EngineTraffic.h"

#include "RaceSettings.h"
#include "TrafficLayout.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/reflect/TypeRegistry.h"
#include "traffic/TrafficTypes.h"
#include "traffic/Waypoints.h"

namespace bench {

EngineTraffic::EngineTraffic(int cars, bool animated) : animated_(animated) {
    eng::EngineConfig cfg;
    cfg.logToStderr = false;
    engine_ = std::make_unique<eng::Engine>(cfg);
    eng::registerPhysicsTypes(engine_->types());
    game::registerTrafficTypes(engine_->types());
    world_ = &eng::installPhysics(*engine_);
    eng::Engine& e = *engine_;
    world_->onSceneLoaded(e, raceSettings().scene);

    const float length = laneLength(cars);
    auto& ground = e.createObject("Ground");
    // The box is 1 thick and centred at -0.5, so its top lies at height 0. Its length of lane plus
    // 100, centred on half the lane, leaves 50 spare at both ends: a lane of 200 gives ground from
    // -50 to 250.
    ground.transform().setPosition({12, -0.5f, length * 0.5f});
    ground.addComponent<eng::BoxCollider>().size = {80, 1, length + 100};
    ground.getComponent<eng::BoxCollider>()->refreshShape();

    for (int k = 0; k < kLanes; ++k) {
        auto& lane = e.createObject("Lane" + std::to_string(k));
        for (int i = 0; i < pointsPerLane(cars); ++i)
            e.createObject("Point", &lane.transform()).transform().setPosition(lanePoint(k, i));
        lanes_.push_back(&lane.transform());
    }
    for (int r = 0; r < kRagdolls; ++r) buildRagdoll(r);
    if (animated_) animate();

    // The car prototype stays inactive; its driver is disabled until configured, as in a template.
    prototype_ = &e.createObject("CarPrototype");
    prototype_->setActive(false);
    prototype_->setTag("Car");
    prototype_->setLayer(kCarLayer);
    prototype_->addComponent<eng::RigidBody>().isKinematic = true;
    prototype_->addComponent<eng::BoxCollider>().size = kCarSize;
    auto& front = e.createObject("Front", &prototype_->transform());
    front.transform().setLocalPosition(kCarPoint);
    auto& w = prototype_->addComponent<game::Waypoints>();
    w.setEnabled(false);
    w.speed = kCarSpeed;
    w.DistanceRange = kLookAhead;
    w.CarPoint = &front.transform();
    for (int i = 0; i < cars; ++i) spawnCar(i);
    world_->flush();
}

// The copy's driver starts disabled like the prototype's, so the car can be activated first and
// its driver enabled only once the lanes and waypoint index are set.
eng::GameObject& EngineTraffic::spawnCar(int i) {
    const CarStart s = carStart(i);
    eng::GameObject& car = engine_->instantiate(*prototype_, s.position, eng::math::kIdentity);
    car.setActive(true);
    auto& w = *car.getComponent<game::Waypoints>();
    w._target = lanes_[static_cast<size_t>(s.lane)];
    // The exclusive or pairs neighbouring lanes: 0 with 1, 2 with 3. Each lane index therefore
    // needs its partner in lanes_.
    w._target1 = lanes_[static_cast<size_t>(s.lane ^ 1)];
    w.LaneNumber = 0;
    w.isLaneChanged = looksAhead(s.lane);
    w.current = s.current;
    w.setEnabled(true);
    cars_.push_back(&car);
    return car;
}

// Works in two passes: bodies and shapes first, then joints, which need both bodies. A part's
// parent must come before it in the list, since objs is indexed while it is still being filled.
// Part 0 becomes the pelvis that receives the shoves.
void EngineTraffic::buildRagdoll(int r) {
    eng::Engine& e = *engine_;
    const eng::Vec3 origin = ragdollOrigin(r);
    const auto& parts = ragdollParts();
    std::vector<eng::GameObject*> objs;
    for (const auto& p : parts) {
        eng::Transform* parent = p.parent >= 0 ? &objs[static_cast<size_t>(p.parent)]->transform() : nullptr;
        auto& o = e.createObject(p.name, parent);
        o.transform().setPosition(origin + p.position);
        auto& rb = o.addComponent<eng::RigidBody>();
        rb.mass = p.mass;
        rb.drag = 0.05f;
        rb.angularDrag = 1.9f;
        rb.collisionDetectionMode = eng::CollisionDetectionMode::Continuous;
        rb.isKinematic = animated_;
        // Bones are appended ragdoll by ragdoll in part order, so part i of ragdoll r is at r *
        // count + i. The posing and the contact bookkeeping both depend on this layout.
        bones_.push_back(&rb);
        auto& c = o.addComponent<eng::CapsuleCollider>();
        c.radius = p.radius;
        // The height includes both round caps: a cylinder of 0.3 with radius 0.1 gives 0.5.
        c.height = p.cylinder + 2 * p.radius;
        c.direction = p.direction;
        c.refreshShape();
        objs.push_back(&o);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& p = parts[i];
        if (p.parent < 0) continue;
        eng::GameObject& o = *objs[i];
        eng::Joint* j = nullptr;
        if (p.cone) {
            auto& c = o.addComponent<eng::ConeTwistJoint>();
            // The swing axis must not be parallel to the joint's main axis. A mostly vertical axis
            // gets x, and others get y.
            c.swingAxis = std::abs(p.axis.y) > 0.5f ? eng::Vec3(1, 0, 0) : eng::Vec3(0, 1, 0);
            c.swingSpan1 = p.limitA;
            c.swingSpan2 = p.limitB;
            c.twistSpan = p.twist;
            j = &c;
        } else {
            auto& h = o.addComponent<eng::HingeJoint>();
            h.useLimits = true;
            h.lowerLimit = p.limitA;
            h.upperLimit = p.limitB;
            j = &h;
        }
        j->connectedBody = objs[static_cast<size_t>(p.parent)]->getComponent<eng::RigidBody>();
        // Pivot and position share the ragdoll's coordinates, so their difference is the pivot
        // seen from the part: 1.2 minus 1.0 gives 0.2.
        j->anchor = p.pivot - p.position;
        j->axis = p.axis;
        j->refreshJoint();
    }
    pelvis_.push_back(objs[0]->getComponent<eng::RigidBody>());
}

// Poses every ragdoll for the current step number. It runs once during construction, so the first
// frame already starts from the pose of step 0.
void EngineTraffic::animate() {
    const size_t count = ragdollParts().size();
    for (size_t r = 0; r * count < bones_.size(); ++r) {
        const auto pose = animatedPose(static_cast<int>(r), steps_);
        for (size_t i = 0; i < count; ++i)
            bones_[r * count + i]->transform().setPositionAndRotation(pose[i].position, pose[i].rotation);
    }
}

// Bullet can keep a manifold for a pair whose bounds overlap without any contact point, so this is
// not a count of touching pairs.
int EngineTraffic::manifolds() const { return world_->impl().dispatcher.getNumManifolds(); }

// The counter rises last, so the pose or shove and the overlap queries of one call all use the
// same step number. Step 0 also shoves, as 0 is a multiple of the period.
void EngineTraffic::step() {
    if (animated_) animate();
    else if (steps_ % kShovePeriod == 0)
        for (int r = 0; r < kRagdolls; ++r)
            pelvis_[static_cast<size_t>(r)]->addForce(shove(r, steps_), eng::ForceMode::VelocityChange);
    engine_->frame(kStep);
    lookAround();
    ++steps_;
}

void EngineTraffic::lookAround() {
    // What a car's lane-change attempt asks: other cars within reach of it.
    for (int k = overlapsAt(static_cast<int>(cars_.size()), steps_); k > 0; --k) {
        // The cursor carries over between steps, so queries go round the cars in turn instead of
        // restarting at the first.
        eng::GameObject& car = *cars_[nextLook_++ % cars_.size()];
        carsNear_ += static_cast<int64_t>(world_
                                              ->overlapSphere(car.transform().position(), kOverlapRadius,
                                                              eng::LayerMask::only(kCarLayer),
                                                              eng::QueryTriggers::UseGlobal, &car)
                                              .size());
    }
}

namespace {

// Whether two shapes at these poses overlap by more than a sliver.
bool overlapping(btCollisionObject& a, btCollisionObject& b, btCollisionWorld& world) {
    // Bullet reports penetration as a negative distance. Starting at 0 and keeping the minimum
    // means separated points change nothing; distances of 0.02 and -0.03 leave -0.03, which passes
    // the threshold, while -0.005 would not.
    struct Deepest : btCollisionWorld::ContactResultCallback {
        btScalar depth = 0;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            depth = std::min(depth, cp.getDistance());
            return 0;
        }
    } cb;
    world.contactPairTest(&a, &b, cb);
    return cb.depth < -0.01f;
}

btTransform lerp(const btTransform& a, const btTransform& b, btScalar f) {
    return btTransform(a.getRotation().slerp(b.getRotation(), f), a.getOrigin().lerp(b.getOrigin(), f));
}

}  // namespace

// Either side of a pair may be a body part, so both are looked up. Several parts of one runner
// touching the same collider collapse into one entry. The result is empty until boneRunner_ has
// been filled.
std::unordered_set<eng::PairKey, eng::PairKeyHash> EngineTraffic::runnerContacts() const {
    // Pairs (other collider, runner) that touched in the last step.
    std::unordered_set<eng::PairKey, eng::PairKeyHash> out;
    for (const eng::PairKey& key : world_->impl().prevPairs) {
        if (auto it = boneRunner_.find(key.a); it != boneRunner_.end()) out.insert({key.b, it->second});
        if (auto it = boneRunner_.find(key.b); it != boneRunner_.end()) out.insert({key.a, it->second});
    }
    return out;
}

void EngineTraffic::stepCountingTunnels() {
    auto rbOf = [](eng::RigidBody* b) -> btRigidBody& { return *b->state()->rb; };
    // Filled once, before the first runnerContacts call needs it. Integer division gives the
    // runner: with 10 parts, bones 0 to 9 belong to runner 0 and bone 10 to runner 1.
    if (boneRunner_.empty())
        for (size_t i = 0; i < bones_.size(); ++i)
            boneRunner_[bones_[i]->gameObject().getComponent<eng::Collider>()->creationIndex()] =
                i / ragdollParts().size();
    std::vector<btTransform> bonesBefore, carsBefore;
    // The transforms are copied by value because the step overwrites them, and both ends of the
    // motion are needed afterwards.
    for (auto* b : bones_) bonesBefore.push_back(rbOf(b).getWorldTransform());
    for (auto* c : cars_) carsBefore.push_back(rbOf(c->getComponent<eng::RigidBody>()).getWorldTransform());
    const auto touchedBefore = runnerContacts();
    step();
    const auto touched = runnerContacts();
    touchedEver_.insert(touched.begin(), touched.end());
    // Contacts come from the poses before a step's motion: a pair that came to overlap in one
    // step gets its contact in the next one at the latest.
    for (const eng::PairKey& key : waiting_) grazed_ += !touched.count(key);
    std::unordered_set<eng::PairKey, eng::PairKeyHash> met;
    // The probes borrow the bodies' shapes but have their own transforms, so moving them along the
    // path leaves the simulated bodies where they are.
    btCollisionObject boneProbe, carProbe;
    for (size_t i = 0; i < bones_.size(); ++i) {
        btRigidBody& bone = rbOf(bones_[i]);
        const btVector3 b0 = bonesBefore[i].getOrigin(), b1 = bone.getWorldTransform().getOrigin();
        for (size_t k = 0; k < cars_.size(); ++k) {
            btRigidBody& car = rbOf(cars_[k]->getComponent<eng::RigidBody>());
            const btVector3 c0 = carsBefore[k].getOrigin(), c1 = car.getWorldTransform().getOrigin();
            // Cheap reject: a car and a body part are smaller than this and move less in a step.
            if ((b0 - c0).length() > 4 && (b1 - c1).length() > 4) continue;
            const eng::PairKey key{cars_[k]->getComponent<eng::Collider>()->creationIndex(), i / ragdollParts().size()};
            // One overlapping part is enough for a car and runner, so the runner's remaining parts
            // are skipped for that car.
            if (met.count(key)) continue;
            boneProbe.setCollisionShape(bone.getCollisionShape());
            carProbe.setCollisionShape(car.getCollisionShape());
            // Samples run from 1/8 to the end pose, the start having been the previous end. A
            // relative move of 0.8 is checked every 0.1, which finds a crossing whose end poses
            // are both clear.
            for (int s = 1; s <= 8; ++s) {
                const btScalar f = static_cast<btScalar>(s) / 8;
                boneProbe.setWorldTransform(lerp(bonesBefore[i], bone.getWorldTransform(), f));
                carProbe.setWorldTransform(lerp(carsBefore[k], car.getWorldTransform(), f));
                if (overlapping(boneProbe, carProbe, world_->impl().world)) {
                    met.insert(key);
                    break;
                }
            }
        }
    }
    waiting_.clear();
    for (const eng::PairKey& key : met) {
        // This counts once per pair and step, while the set keeps each pair once: an overlap
        // lasting three steps adds 3 here and one entry there.
        ++overlapped_;
        overlappedEver_.insert(key);
        // A pair with no contact before or after this step waits one more call, where it either
        // shows a contact or raises grazed_.
        if (!touched.count(key) && !touchedBefore.count(key)) waiting_.push_back(key);
    }
}

// Counts pairs that overlapped at some point but never showed a contact in any counted step. A
// single contact, early or late, clears the pair, whereas grazed_ judges each overlap by itself.
int64_t EngineTraffic::pairsTunnelled() const {
    int64_t n = 0;
    for (const auto& key : overlappedEver_) n += !touchedEver_.count(key);
    return n;
}

}  // namespace bench
