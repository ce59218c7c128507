#pragma once
// A looping clip: keyframed local rotations (and optional position offsets) per humanoid bone,
// relative to the bone's rest pose. Content format (content/anim/*.json):
//   {"length": 0.6, "bones": {"LeftUpperLeg": {"rotation": [[0, 30, 0, 0], [0.3, -30, 0, 0]],
//                                              "position": [[t, x, y, z], ...]}}}
// where each rotation key is [time, Euler degrees x, y, z] and each position key [time, offset].
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/anim/HumanBone.h"
#include "platform/core/Math.h"

namespace eng {

class AnimationClip {
public:
    struct RotationKey {
        float time = 0;
        Quat rotation{1, 0, 0, 0};
    };
    struct PositionKey {
        float time = 0;
        Vec3 offset{0};
    };

    /// Parses a clip; throws std::runtime_error naming `file` and the problem.
    static AnimationClip parse(const nlohmann::json& doc, const std::string& file);

    /// Seconds per loop (greater than 0).
    float length() const { return length_; }
    /// Rotation relative to the rest pose at time t (wrapped into the loop), if the bone has keys.
    std::optional<Quat> rotation(HumanBone bone, float t) const;
    /// Position offset from the rest pose at time t, if the bone has position keys.
    std::optional<Vec3> position(HumanBone bone, float t) const;

private:
    float length_ = 1;
    std::array<std::vector<RotationKey>, kHumanBoneCount> rotations_;
    /// Per bone, the last rotation sampled and the time it was sampled at: runners that run the
    /// same clip in step ask for the same sample one after another.
    struct Sample {
        uint32_t timeBits = 0;
        bool valid = false;
        Quat rotation{1, 0, 0, 0};
    };
    mutable std::array<Sample, kHumanBoneCount> lastRotation_{};
    /// Per rotation key, the slerp towards the next key (the last one's towards the first).
    std::array<std::vector<math::SlerpEnds>, kHumanBoneCount> spans_;
    std::array<std::vector<PositionKey>, kHumanBoneCount> positions_;
};

}  // namespace eng
