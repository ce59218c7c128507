#pragma once
// The humanoid bone map: names for the bones of a two-legged character, and the designer field
// that binds each name to a transform of the character's skeleton.
#include <array>
#include <optional>
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/reflect/FieldTraits.h"

namespace eng {

/// Humanoid bones; an animator may leave any of them unmapped.
enum class HumanBone : int {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
    Count
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBone::Count);

/// Content name of a bone ("Hips", "LeftUpperArm", ...).
std::string_view humanBoneName(HumanBone bone);
/// The bone with this content name, if any.
std::optional<HumanBone> humanBoneFromName(std::string_view name);

/// One transform per humanoid bone (empty where unmapped). In content: {"Hips": "#hips", ...}.
struct HumanBoneMap {
    std::array<Ref<Transform>, kHumanBoneCount> bones;

    Ref<Transform>& operator[](HumanBone b) { return bones[static_cast<size_t>(b)]; }
    const Ref<Transform>& operator[](HumanBone b) const { return bones[static_cast<size_t>(b)]; }
};

template <>
struct FieldTraits<HumanBoneMap> {
    static void read(const Json& j, HumanBoneMap& v, LoadContext& ctx);
    static void copy(const HumanBoneMap& s, HumanBoneMap& d, const CopyContext& ctx);
};

}  // namespace eng
