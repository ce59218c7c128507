#pragma once
// Drives one traffic car from point to point along one of its two lanes, once per physics tick;
// cars that look ahead move over to the other lane when a car is in front of them.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/time/Sequence.h"

namespace eng {
class PhysicsWorld;
}

namespace game {

class Waypoints : public eng::Component {
public:
    /// Points of the `_target` lane, in child order (filled when enabled).
    std::vector<eng::Ref<eng::GameObject>> waypoints;
    /// Points of the `_target1` lane, in child order.
    std::vector<eng::Ref<eng::GameObject>> waypoints1;
    /// Index of the point the car drives to; one index serves both lanes.
    int32_t current = 0;
    /// Driving speed, units per second.
    float speed = 0;
    /// Arrival radius (fixed).
    float WPradius = 0.2f;
    /// First lane container.
    eng::Ref<eng::Transform> _target;
    /// Second lane container.
    eng::Ref<eng::Transform> _target1;
    /// A lane change is under way (cleared 0.2 s after it began).
    bool Isbigchange = false;
    /// The car looks ahead for cars in front each physics tick.
    bool isLaneChanged = false;
    /// Origin of the look-ahead ray, at the car's front.
    eng::Ref<eng::Transform> CarPoint;
    /// The car is halted.
    bool isCarStop = false;
    /// Which lane of the pair the car follows.
    int32_t LaneNumber = 0;
    /// The car uses the left-side lane numbers 2 and 3.
    bool IsLeftSide = false;
    /// Length of the look-ahead ray.
    float DistanceRange = 0;

    static void reflect(eng::TypeBuilder<Waypoints>& t);

    void onEnable() override;
    void onPhysicsTick() override;

    /// Builds both point lists from the lane containers.
    void SetPoints();
    /// Look-ahead ray; a car in front forces a lane change.
    void CheckForFrontCar();
    /// Flips the lane unless a change is under way.
    void LaneChnageForce();
    /// Flips the lane unless a change is under way, the car is halted, or another car is near.
    void ChangeLane();
    /// Puts the car on its current point of the `_target` lane.
    void SetBackToPosition();
    /// Halts the car for 1 s.
    void MoveNormalCar();
    /// Starts the repeated lane-change attempts 2 s from now (offered to content).
    void StartGO() { startSequence(GO()); }

    /// The list the car follows now.
    std::vector<eng::Ref<eng::GameObject>>& followedList();

private:
    eng::Sequence Fl();
    eng::Sequence GO();
    eng::Sequence Nrm();
    void flipLane();
    /// Logs one line and removes the car: content broke the lane limits.
    void giveUp(const std::string& why);
    /// The physics world, looked up once.
    eng::PhysicsWorld* physics();
    eng::PhysicsWorld* world_ = nullptr;
};

}  // namespace game
