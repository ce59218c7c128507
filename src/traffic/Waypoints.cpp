/*
 * Moves a car along one of two parallel point lists and switches between them. Enabling copies the
 * lane containers' children into the lists; each physics tick then steps towards the current point
 * of the followed list and, if the car looks ahead, tests for a car in front. A switch changes
 * only LaneNumber, so the index carries over to the other list. Isbigchange and isCarStop are
 * shared flags that timed sequences clear again, and broken content leads to a warning and the
 * car's removal.
 */
#include "traffic/Waypoints.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsWorld.h"
#include "traffic/PointStep.h"

namespace game {

void Waypoints::reflect(eng::TypeBuilder<Waypoints>& t) {
    t.field("waypoints", &Waypoints::waypoints)
        .field("waypoints1", &Waypoints::waypoints1)
        .field("current", &Waypoints::current)
        .field("speed", &Waypoints::speed)
        .field("_target", &Waypoints::_target)
        .field("_target1", &Waypoints::_target1)
        .field("Isbigchange", &Waypoints::Isbigchange)
        .field("isLaneChanged", &Waypoints::isLaneChanged)
        .field("CarPoint", &Waypoints::CarPoint)
        .field("isCarStop", &Waypoints::isCarStop)
        .field("LaneNumber", &Waypoints::LaneNumber)
        .field("IsLeftSide", &Waypoints::IsLeftSide)
        .field("DistanceRange", &Waypoints::DistanceRange)
        .method("SetPoints", &Waypoints::SetPoints)
        .method("CheckForFrontCar", &Waypoints::CheckForFrontCar)
        .method("LaneChnageForce", &Waypoints::LaneChnageForce)
        .method("ChangeLane", &Waypoints::ChangeLane)
        .method("SetBackToPosition", &Waypoints::SetBackToPosition)
        .method("MoveNormalCar", &Waypoints::MoveNormalCar)
        .method("GO", &Waypoints::StartGO);
}

eng::PhysicsWorld* Waypoints::physics() {
    // A failed lookup leaves the pointer null, so the next call tries again; callers have to
    // handle null.
    if (!world_) world_ = engine().findSubsystem<eng::PhysicsWorld>();
    return world_;
}

void Waypoints::giveUp(const std::string& why) {
    engine().log().warning("Waypoints on '" + gameObject().name() + "': " + why + "; the car is removed");
    engine().destroy(gameObject());
}

void Waypoints::onEnable() { SetPoints(); }

void Waypoints::SetPoints() {
    if (!_target || !_target1) {
        giveUp("a lane container is missing");
        return;
    }
    waypoints.reserve(waypoints.size() + _target->children().size());
    for (eng::Transform* c : _target->children()) waypoints.emplace_back(&c->gameObject());
    waypoints1.reserve(waypoints1.size() + _target1->children().size());
    for (eng::Transform* c : _target1->children()) waypoints1.emplace_back(&c->gameObject());
}

// Even lane numbers, 0 and 2, select waypoints, while 1 and 3 select waypoints1. IsLeftSide must
// agree with the number: a right-side car with number 2 would follow waypoints1.
std::vector<eng::Ref<eng::GameObject>>& Waypoints::followedList() {
    if (!IsLeftSide) return LaneNumber == 0 ? waypoints : waypoints1;
    return LaneNumber == 2 ? waypoints : waypoints1;
}

// The current index is left alone, so a car heading for point 5 of one lane next heads for point 5
// of the other. If that lane is shorter, the next step finds no such point and removes the car.
void Waypoints::flipLane() {
    if (!IsLeftSide) LaneNumber = LaneNumber == 0 ? 1 : 0;
    else LaneNumber = LaneNumber == 2 ? 3 : 2;
}

void Waypoints::onPhysicsTick() {
    // A halted car skips the look-ahead as well as the movement, so it cannot be forced to change
    // lane from here.
    if (isCarStop) return;
    auto& list = followedList();
    auto pointAt = [&](int32_t i) -> eng::GameObject* {
        if (i < 0 || static_cast<size_t>(i) >= list.size()) {
            giveUp("its lane has " + std::to_string(list.size()) + " points and it drives to point " +
                   std::to_string(i));
            return nullptr;
        }
        eng::GameObject* p = list[static_cast<size_t>(i)].tryGet();
        if (!p) giveUp("point " + std::to_string(i) + " of its lane is gone");
        return p;
    };
    stepAlongPoints(gameObject(), current, list.size(), WPradius,
                    speed * static_cast<float>(engine().time().deltaTime()), pointAt);
    // A car that has just passed its last point is gone at the end of this frame: its front
    // point is already dead to references, and nothing it could see would change anything.
    if (isLaneChanged && !gameObject().destroyed()) CheckForFrontCar();
}

void Waypoints::CheckForFrontCar() {
    eng::Transform* origin = CarPoint.tryGet();
    if (!origin) {
        giveUp("it looks ahead but has no CarPoint");
        return;
    }
    eng::PhysicsWorld* world = physics();
    if (!world) return;
    const auto hit = world->raycast(origin->position(), transform().forward(), DistanceRange);
    if (hit && hit->gameObject().compareTag("Car")) {
        // Drops this component's pending repeats, including the ChangeLane calls started by GO,
        // even if the forced change below is refused because one is already under way.
        cancelInvoke();
        LaneChnageForce();
    }
}

void Waypoints::LaneChnageForce() {
    // The look-ahead runs every tick and may keep seeing a car. Without this guard the lane would
    // flip back and forth; at 0.02 s per tick, the 0.2 s hold spans about ten ticks.
    if (Isbigchange) return;
    Isbigchange = true;
    flipLane();
    startSequence(Fl());
}

void Waypoints::ChangeLane() {
    if (isCarStop || Isbigchange) return;
    Isbigchange = true;
    int cars = 0;
    // Cars are on their own layer, except parts content may put elsewhere: the tag decides.
    if (eng::PhysicsWorld* world = physics())
        for (const auto& c :
             world->overlapSphere(transform().position(), 1.5f, eng::LayerMask::only(gameObject().layer()),
                                  eng::QueryTriggers::UseGlobal, &gameObject()))
            if (eng::Collider* col = c.tryGet(); col && col->gameObject().compareTag("Car")) ++cars;
    // With no physics world the count stays 0 and the lane flips. An attempt blocked by a nearby
    // car still starts the 0.2 s hold, during which further changes are refused.
    if (cars == 0) flipLane();
    startSequence(Fl());
}

void Waypoints::SetBackToPosition() {
    eng::GameObject& p = *eng::at(waypoints, current);
    transform().setRotation(p.transform().rotation());
    transform().setPosition(p.transform().position());
}

void Waypoints::MoveNormalCar() {
    isCarStop = true;
    startSequence(Nrm());
}

eng::Sequence Waypoints::Fl() {
    co_await eng::waitSeconds(0.2);
    Isbigchange = false;
}

eng::Sequence Waypoints::GO() {
    co_await eng::waitSeconds(2);
    // The first attempt comes about 2 s after the start, then one every 5 s: at roughly 2, 7 and
    // 12 s.
    invokeRepeating("ChangeLane", 0, 5);
}

eng::Sequence Waypoints::Nrm() {
    co_await eng::waitSeconds(1);
    isCarStop = false;
}

}  // namespace game
