#pragma once
// The traffic scenario written straight against Bullet, as a user of Bullet writes it: kinematic
// cars placed once per tick, the drivers' look-ahead rays, N / 50 sphere overlaps for other cars
// and a contact-began scan after the step. At Bullet's defaults: 10 solver iterations, every AABB
// refreshed, one stepSimulation(dt) per tick with Bullet's own fixed step and maxSubSteps, no
// continuous collision. Configured like the race: the race scene's substeps (Bullet's own fixed
// substeps), solver iterations and continuous collision for the ragdoll bodies.
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace bench {

class PlainTraffic {
public:
    /// raceLike: configured like the race scene instead of at Bullet's defaults. animated: the
    /// ragdolls are kinematic runners placed each tick instead of tumbling bodies.
    explicit PlainTraffic(int cars, bool raceLike = false, bool animated = false);
    ~PlainTraffic();
    PlainTraffic(const PlainTraffic&) = delete;
    PlainTraffic& operator=(const PlainTraffic&) = delete;

    /// One tick: shoves now and then, drives the cars, one world step, the contact scan.
    void step();
    /// Adds a kinematic car on car slot i's start.
    void addCar(int i);
    /// Takes the last added car out of the world.
    void removeLastCar();

    /// Touching pairs that began since the start.
    int64_t began() const { return began_; }
    int manifolds() const { return dispatcher_.getNumManifolds(); }
    int64_t carsNear() const { return carsNear_; }

private:
    struct Car {
        std::unique_ptr<btRigidBody> body;
        int lane = 0, current = 0, laneNumber = 0;
        bool lookAhead = false;
        int64_t lockedUntil = -1;
    };

    void drive(Car& c, btScalar dt);
    void lookAround();
    void scanContacts();
    void buildRagdoll(int r);
    void animate();
    bool animated_ = false;

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::unique_ptr<btRigidBody> ground_;
    btCollisionShape* carShape_ = nullptr;
    std::vector<std::unique_ptr<btRigidBody>> bones_;
    std::vector<std::unique_ptr<btTypedConstraint>> joints_;
    std::vector<Car> cars_;
    std::vector<std::vector<btVector3>> lanes_;
    std::unordered_set<uint64_t> prev_, cur_;
    int64_t steps_ = 0;
    int64_t began_ = 0;
    int substeps_ = 0;  // 0: Bullet's default call
    size_t nextLook_ = 0;
    int64_t carsNear_ = 0;
    btSphereShape lookShape_;
};

}  // namespace bench
