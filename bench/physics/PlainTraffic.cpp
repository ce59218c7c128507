// The traffic scenario written straight against Bullet, with no engine around it: the same
// bodies, joints, substeps, kinematic sweeps, look-ahead rays and contact-began bookkeeping.
#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "TrafficLayout.h"

namespace bench {

namespace {

btVector3 bt(const eng::Vec3& v) { return {v.x, v.y, v.z}; }

class PlainTraffic {
public:
    explicit PlainTraffic(int cars) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.setForceUpdateAllAabbs(false);
        world_.getSolverInfo().m_numIterations = 20;
        const float length = laneLength(cars);
        auto ground = std::make_unique<btBoxShape>(btVector3(40, 0.5f, (length + 100) * 0.5f));
        ground_.setCollisionShape(ground.get());
        ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(12, -0.5f, length * 0.5f)));
        ground_.setUserIndex(-1);
        world_.addCollisionObject(&ground_, btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        shapes_.push_back(std::move(ground));

        for (int k = 0; k < kLanes; ++k) {
            lanes_.emplace_back();
            for (int i = 0; i < pointsPerLane(cars); ++i) lanes_.back().push_back(bt(lanePoint(k, i)));
        }
        for (int r = 0; r < kRagdolls; ++r) buildRagdoll(r);

        carShape_ = std::make_unique<btBoxShape>(bt(kCarSize * 0.5f));
        for (int i = 0; i < cars; ++i) {
            const CarStart s = carStart(i);
            Car c;
            c.lane = s.lane;
            c.current = s.current;
            c.lookAhead = looksAhead(s.lane);
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, carShape_.get());
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), bt(s.position));
            c.body = std::make_unique<btRigidBody>(info);
            c.body->setCollisionFlags((c.body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
            c.body->setUserIndex(i);
            world_.addRigidBody(c.body.get(), btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            cars_.push_back(std::move(c));
        }
    }

    ~PlainTraffic() {
        for (auto& j : joints_) world_.removeConstraint(j.get());
        for (auto& b : bones_) world_.removeRigidBody(b.get());
        for (auto& c : cars_) world_.removeRigidBody(c.body.get());
        world_.removeCollisionObject(&ground_);
    }

    void step() {
        const float dt = static_cast<float>(kStep);
        if (steps_ % kShovePeriod == 0)
            for (int r = 0; r < kRagdolls; ++r) {
                btRigidBody& p = *bones_[static_cast<size_t>(r) * 11];
                p.activate(true);
                p.setLinearVelocity(p.getLinearVelocity() + bt(shove(r, steps_)));
            }
        for (auto& c : cars_) drive(c, dt);
        const btScalar h = static_cast<btScalar>(kStep / kSubsteps);
        for (int sub = 1; sub <= kSubsteps; ++sub) {
            const btScalar f = static_cast<btScalar>(sub) / kSubsteps;
            for (auto& c : cars_) {
                btTransform t(btQuaternion::getIdentity(), c.from.lerp(c.to, f));
                c.body->setWorldTransform(t);
            }
            for (size_t i = 0; i < bones_.size(); ++i) preVelocity_[i] = bones_[i]->getLinearVelocity();
            world_.stepSimulation(h, 0, h);
            scanContacts();
        }
        prev_.swap(cur_);
        cur_.clear();
        ++steps_;
    }

    int64_t began() const { return began_; }
    int manifolds() const { return dispatcher_.getNumManifolds(); }

private:
    struct Car {
        std::unique_ptr<btRigidBody> body;
        int lane = 0, current = 0, laneNumber = 0;
        bool lookAhead = false;
        int64_t lockedUntil = -1;
        btVector3 from{0, 0, 0}, to{0, 0, 0};
    };

    void drive(Car& c, float dt) {
        const auto& lane = lanes_[static_cast<size_t>(c.laneNumber == 0 ? c.lane : c.lane ^ 1)];
        btVector3 pos = c.body->getWorldTransform().getOrigin();
        c.from = pos;
        if ((lane[static_cast<size_t>(c.current)] - pos).length() < 0.2f) {
            if (++c.current >= static_cast<int>(lane.size())) c.current = 0;
        }
        const btVector3 target = lane[static_cast<size_t>(c.current)];
        const btVector3 d = target - pos;
        const float dist = d.length();
        const float maxStep = kCarSpeed * dt;
        pos = dist <= maxStep ? target : pos + d * (maxStep / dist);
        c.to = pos;
        if (!c.lookAhead) return;
        const btVector3 from = pos + bt(kCarPoint);
        const btVector3 to = from + btVector3(0, 0, kLookAhead);
        btCollisionWorld::ClosestRayResultCallback ray(from, to);
        world_.rayTest(from, to, ray);
        if (ray.hasHit() && ray.m_collisionObject->getUserIndex() >= 0 && steps_ >= c.lockedUntil) {
            c.laneNumber = 1 - c.laneNumber;
            c.lockedUntil = steps_ + 10;  // 0.2 s
        }
    }

    void scanContacts() {
        const int n = dispatcher_.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
            for (int p = 0; p < m->getNumContacts(); ++p) {
                if (m->getContactPoint(p).getDistance() > 0.005f) continue;
                auto a = reinterpret_cast<uintptr_t>(m->getBody0()), b = reinterpret_cast<uintptr_t>(m->getBody1());
                if (a > b) std::swap(a, b);
                const uint64_t key = (static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull) ^ b;
                if (cur_.insert(key).second && !prev_.count(key)) ++began_;
                break;
            }
        }
    }

    void buildRagdoll(int r) {
        const eng::Vec3 origin = ragdollOrigin(r);
        const auto& parts = ragdollParts();
        const size_t first = bones_.size();
        for (const auto& p : parts) {
            std::unique_ptr<btCollisionShape> shape;
            if (p.direction == 0) shape = std::make_unique<btCapsuleShapeX>(p.radius, p.cylinder);
            else shape = std::make_unique<btCapsuleShape>(p.radius, p.cylinder);
            btVector3 inertia;
            shape->calculateLocalInertia(p.mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(p.mass, nullptr, shape.get(), inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), bt(origin + p.position));
            auto body = std::make_unique<btRigidBody>(info);
            body->setDamping(0.0488f, 0.85f);
            body->setUserIndex(-1);
            world_.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            bones_.push_back(std::move(body));
            shapes_.push_back(std::move(shape));
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            const auto& p = parts[i];
            if (p.parent < 0) continue;
            btRigidBody& a = *bones_[first + i];
            btRigidBody& b = *bones_[first + static_cast<size_t>(p.parent)];
            const eng::Vec3 x = glm::normalize(p.axis);
            eng::Vec3 y = std::abs(p.axis.y) > 0.5f ? eng::Vec3(1, 0, 0) : eng::Vec3(0, 1, 0);
            y = glm::normalize(y - x * glm::dot(x, y));
            const eng::Vec3 z = glm::cross(x, y);
            btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
            btTransform fa(basis, bt(p.pivot - p.position));
            const btTransform fb = b.getWorldTransform().inverse() * (a.getWorldTransform() * fa);
            std::unique_ptr<btTypedConstraint> c;
            if (p.cone) {
                auto cone = std::make_unique<btConeTwistConstraint>(a, b, fa, fb);
                cone->setLimit(glm::radians(p.limitA), glm::radians(p.limitB), glm::radians(p.twist));
                c = std::move(cone);
            } else {
                const btMatrix3x3 xToZ(0, 0, 1, 1, 0, 0, 0, 1, 0);
                auto hinge =
                    std::make_unique<btHingeConstraint>(a, b, btTransform(fa.getBasis() * xToZ, fa.getOrigin()),
                                                        btTransform(fb.getBasis() * xToZ, fb.getOrigin()), false);
                hinge->setLimit(glm::radians(p.limitA), glm::radians(p.limitB));
                c = std::move(hinge);
            }
            world_.addConstraint(c.get(), true);
            joints_.push_back(std::move(c));
        }
        preVelocity_.resize(bones_.size());
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btCollisionObject ground_;
    std::unique_ptr<btCollisionShape> carShape_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> bones_;
    std::vector<std::unique_ptr<btTypedConstraint>> joints_;
    std::vector<Car> cars_;
    std::vector<std::vector<btVector3>> lanes_;
    std::vector<btVector3> preVelocity_;
    std::unordered_set<uint64_t> prev_, cur_;
    int64_t steps_ = 0;
    int64_t began_ = 0;
};

void BM_PlainBulletTraffic(benchmark::State& state) {
    PlainTraffic scene(static_cast<int>(state.range(0)));
    for (int i = 0; i < 50; ++i) scene.step();
    double manifolds = 0;
    for (auto _ : state) {
        scene.step();
        manifolds += scene.manifolds();
    }
    state.counters["cars"] = static_cast<double>(state.range(0));
    state.counters["manifolds"] = manifolds / static_cast<double>(state.iterations());
    state.counters["began"] = static_cast<double>(scene.began());
}
BENCHMARK(BM_PlainBulletTraffic)->Arg(0)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

}  // namespace bench
