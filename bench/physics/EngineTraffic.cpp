#include "EngineTraffic.h"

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

EngineTraffic::EngineTraffic(int cars) {
    eng::EngineConfig cfg;
    cfg.logToStderr = false;
    engine_ = std::make_unique<eng::Engine>(cfg);
    eng::registerPhysicsTypes(engine_->types());
    game::registerTrafficTypes(engine_->types());
    world_ = &eng::installPhysics(*engine_);
    eng::Engine& e = *engine_;

    const float length = laneLength(cars);
    auto& ground = e.createObject("Ground");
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

    // The car prototype stays inactive; its driver is disabled until configured, as in a template.
    prototype_ = &e.createObject("CarPrototype");
    prototype_->setActive(false);
    prototype_->setTag("Car");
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

eng::GameObject& EngineTraffic::spawnCar(int i) {
    const CarStart s = carStart(i);
    eng::GameObject& car = engine_->instantiate(*prototype_, s.position, eng::math::kIdentity);
    car.setActive(true);
    auto& w = *car.getComponent<game::Waypoints>();
    w._target = lanes_[static_cast<size_t>(s.lane)];
    w._target1 = lanes_[static_cast<size_t>(s.lane ^ 1)];
    w.LaneNumber = 0;
    w.isLaneChanged = looksAhead(s.lane);
    w.current = s.current;
    w.setEnabled(true);
    return car;
}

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
        auto& c = o.addComponent<eng::CapsuleCollider>();
        c.radius = p.radius;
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
        j->anchor = p.pivot - p.position;
        j->axis = p.axis;
        j->refreshJoint();
    }
    pelvis_.push_back(objs[0]->getComponent<eng::RigidBody>());
}

int EngineTraffic::manifolds() const { return world_->impl().dispatcher.getNumManifolds(); }

void EngineTraffic::step() {
    if (steps_ % kShovePeriod == 0)
        for (int r = 0; r < kRagdolls; ++r)
            pelvis_[static_cast<size_t>(r)]->addForce(shove(r, steps_), eng::ForceMode::VelocityChange);
    engine_->frame(kStep);
    ++steps_;
}

}  // namespace bench
