/*
 * Computes the scenario's geometry and motion as plain functions of a car, ragdoll or step number,
 * with no state carried between calls, so every caller gets the same world. Lane length grows with
 * the car count, and the part table supplies both the rest shape of a ragdoll and the joint pivots
 * about which the animated pose turns.
 */
#include "TrafficLayout.h"

#include <cmath>

namespace bench {

float laneLength(int cars) { return static_cast<float>(cars) + 200.0f; }

// The extra one is the point at z = 0: 16 cars give a lane of 216 and 55 points, the last at 216.
int pointsPerLane(int cars) { return static_cast<int>(laneLength(cars) / kPointSpacing) + 1; }

eng::Vec3 lanePoint(int lane, int i) { return {lane * kLaneSpacing, kCarHeight, i * kPointSpacing}; }

// Car 9 goes to lane 1 in the second row, at z = 8 + 0.9 = 8.9. Its target is point 3 at z = 12,
// the first one ahead.
CarStart carStart(int i) {
    const int lane = i % kLanes;
    const float z = static_cast<float>(i / kLanes) * 8.0f + static_cast<float>(lane) * 0.9f;
    const int current = static_cast<int>(std::floor(z / kPointSpacing)) + 1;
    return {lane, {lane * kLaneSpacing, kCarHeight, z}, current};
}

const std::array<RagdollPart, 11>& ragdollParts() {
    using V = eng::Vec3;
    // A parent must stand before its children, and the order must match the swing table in
    // animatedPose.
    static const std::array<RagdollPart, 11> parts{{
        {"Pelvis", -1, V(0, 1.0f, 0), 0.15f, 0.20f, 1, 3.0f, false, V(0), V(1, 0, 0), 0, 0, 0},
        {"Spine", 0, V(0, 1.35f, 0), 0.15f, 0.28f, 1, 3.0f, false, V(0, 1.15f, 0), V(1, 0, 0), -45, 90, 0},
        {"Head", 1, V(0, 1.75f, 0), 0.10f, 0.05f, 1, 1.0f, true, V(0, 1.62f, 0), V(0, 1, 0), 45, 45, 90},
        {"ThighL", 0, V(-0.18f, 0.62f, 0), 0.07f, 0.45f, 1, 2.0f, true, V(-0.18f, 0.9f, 0), V(0, -1, 0), 45, 45, 10},
        {"ShinL", 3, V(-0.18f, 0.2f, 0), 0.05f, 0.30f, 1, 1.5f, false, V(-0.18f, 0.38f, 0), V(1, 0, 0), 0, 90, 0},
        {"ThighR", 0, V(0.18f, 0.62f, 0), 0.07f, 0.45f, 1, 2.0f, true, V(0.18f, 0.9f, 0), V(0, -1, 0), 45, 45, 10},
        {"ShinR", 5, V(0.18f, 0.2f, 0), 0.05f, 0.30f, 1, 1.5f, false, V(0.18f, 0.38f, 0), V(1, 0, 0), 0, 90, 0},
        {"ArmL", 1, V(-0.36f, 1.45f, 0), 0.05f, 0.30f, 0, 1.0f, true, V(-0.17f, 1.45f, 0), V(-1, 0, 0), 80, 80, 10},
        {"ForearmL", 7, V(-0.74f, 1.45f, 0), 0.04f, 0.25f, 0, 0.8f, false, V(-0.56f, 1.45f, 0), V(0, 1, 0), 0, 90, 0},
        {"ArmR", 1, V(0.36f, 1.45f, 0), 0.05f, 0.30f, 0, 1.0f, true, V(0.17f, 1.45f, 0), V(1, 0, 0), 80, 80, 10},
        {"ForearmR", 9, V(0.74f, 1.45f, 0), 0.04f, 0.25f, 0, 0.8f, false, V(0.56f, 1.45f, 0), V(0, 1, 0), 0, 90, 0},
    }};
    return parts;
}

eng::Vec3 ragdollOrigin(int r) { return {1.5f + r * kLaneSpacing * 0.5f, 0.3f, 30.0f + r * 7.0f}; }

eng::Vec3 shove(int r, int64_t step) {
    // Adding r puts the ragdolls out of phase. k runs from 0 to 3, so the sideways push goes from
    // -1.5 to 1.5 and averages out.
    const float k = static_cast<float>((step / kShovePeriod + r) % 4);
    return {k - 1.5f, 6.0f, 1.0f - k * 0.5f};
}

std::array<PartPose, 11> animatedPose(int r, int64_t step) {
    const float t = static_cast<float>(static_cast<double>(step) * kStep);
    const float stride = std::sin(2.0f * glm::pi<float>() * 1.4f * t);
    // Swing about x relative to the parent, per part (legs and arms opposite, knees and elbows bent).
    const std::array<float, 11> swing{0,
                                      0,
                                      0,
                                      0.6f * stride,
                                      0.3f + 0.3f * stride,
                                      -0.6f * stride,
                                      0.3f - 0.3f * stride,
                                      -0.5f * stride,
                                      -0.4f,
                                      0.5f * stride,
                                      -0.4f};
    // Drops the 0.3 start height, since the shins already end at y = 0 in the rest pose. The
    // runner drifts up to 4 units either way along z.
    const eng::Vec3 origin =
        ragdollOrigin(r) * eng::Vec3(1, 0, 1) + eng::Vec3(0, 0.03f * std::abs(stride), 4.0f * std::sin(0.6f * t));
    // Each part's map from the rest pose (relative to the origin) to the world: x -> q * x + p.
    std::array<eng::Quat, 11> q{};
    std::array<eng::Vec3, 11> p{};
    std::array<PartPose, 11> out{};
    const auto& parts = ragdollParts();
    // Works in one pass because q[up] and p[up] are already filled in.
    for (size_t i = 0; i < parts.size(); ++i) {
        const RagdollPart& part = parts[i];
        if (part.parent < 0) {
            q[i] = eng::math::kIdentity;
            p[i] = origin;
        } else {
            const size_t up = static_cast<size_t>(part.parent);
            const eng::Quat turn = glm::angleAxis(swing[i], eng::Vec3(1, 0, 0));
            q[i] = glm::normalize(q[up] * turn);
            // Chosen so that the pivot lands where the parent's map puts it, which keeps the limb
            // attached at any swing.
            p[i] = q[up] * (part.pivot - turn * part.pivot) + p[up];
        }
        out[i] = {q[i] * part.position + p[i], q[i]};
    }
    return out;
}

}  // namespace bench
