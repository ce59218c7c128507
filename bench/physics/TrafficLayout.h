#pragma once
// The traffic scenario shared by the engine and the plain-Bullet benchmarks: a ground box, four
// ragdolls of eleven capsules with joints, and N cars on eight lanes at about one car per 8 units
// of lane. The numbers live here so that both versions build exactly the same world.
#include <array>
#include <cstdint>

#include "platform/core/Math.h"

namespace bench {

inline constexpr int kLanes = 8;
inline constexpr float kLaneSpacing = 3.0f;
inline constexpr float kPointSpacing = 4.0f;
inline constexpr float kCarSpeed = 10.0f;
inline constexpr float kLookAhead = 3.0f;
inline constexpr eng::Vec3 kCarSize{1.0f, 1.0f, 2.0f};
/// Height of a car's centre: its box stands 0.12 above the ground, as the content's cars do, so
/// that it passes over thin limbs lying flat and strikes torsos.
inline constexpr float kCarHeight = 0.62f;
inline constexpr eng::Vec3 kCarPoint{0.0f, 0.0f, 1.2f};
inline constexpr double kStep = 0.02;
/// The cars' layer, as in the content (cars meet runners, not each other).
inline constexpr int kCarLayer = 10;
/// Radius of the game's look-around for other cars before a lane change.
inline constexpr float kOverlapRadius = 1.5f;
/// Sphere overlaps in step `step` for N cars: N / 50 a step on average.
inline int overlapsAt(int cars, int64_t step) { return static_cast<int>((step + 1) * cars / 50 - step * cars / 50); }
inline constexpr int kRagdolls = 4;
/// Steps between the shoves that keep the ragdolls tumbling.
inline constexpr int kShovePeriod = 60;

/// Length of each lane for N cars: the cars take N units (8 lanes, 8 units per car) plus room to drive.
float laneLength(int cars);
int pointsPerLane(int cars);
/// World position of point i of lane k.
eng::Vec3 lanePoint(int lane, int i);
/// Lane, start position and first target point of car i.
struct CarStart {
    int lane;
    eng::Vec3 position;
    int current;
};
CarStart carStart(int i);
/// Cars on lanes 0-3 (the first road) look ahead.
inline bool looksAhead(int lane) { return lane < 4; }

struct RagdollPart {
    const char* name;
    int parent;          // -1 for the pelvis
    eng::Vec3 position;  // relative to the ragdoll's origin
    float radius, cylinder;
    int direction;  // capsule axis
    float mass;
    // The joint to the parent: cone (true) or hinge, its pivot (relative to the origin) and axis.
    bool cone;
    eng::Vec3 pivot, axis;
    float limitA, limitB, twist;  // degrees: cone swing1/swing2/twist or hinge low/high
};
const std::array<RagdollPart, 11>& ragdollParts();
/// Where ragdoll r stands (on the first road, in the cars' way).
eng::Vec3 ragdollOrigin(int r);
/// The shove that ragdoll r's pelvis gets every kShovePeriod steps.
eng::Vec3 shove(int r, int64_t step);

/// World pose of a part's centre.
struct PartPose {
    eng::Vec3 position;
    eng::Quat rotation;
};
/// Part i of animated runner r at step `step`, as an animator places a kinematic runner: it stands
/// where ragdoll r starts, jogs to and fro along the lane and swings its legs and arms about
/// their joints. Parts come parent first.
std::array<PartPose, 11> animatedPose(int r, int64_t step);

}  // namespace bench
