/*
 * Translates between humanoid bones and their content names, and uses that to read a bone map from
 * JSON and to copy one. The enum value doubles as the index into both the name table and the map's
 * array.
 */
#include "platform/anim/HumanBone.h"

namespace eng {

namespace {
// Must stay in the order of the HumanBone enum, since both lookups convert between position and
// enum value by a plain cast.
constexpr std::array<std::string_view, kHumanBoneCount> kNames = {
    "Hips",     "Spine",         "Chest",         "Neck",      "Head",         "LeftUpperArm", "LeftLowerArm",
    "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot",
    "LeftToes", "RightUpperLeg", "RightLowerLeg", "RightFoot", "RightToes"};
}

// Count, or a negative value that wraps to a huge index, yields "?".
std::string_view humanBoneName(HumanBone bone) {
    auto i = static_cast<size_t>(bone);
    return i < kNames.size() ? kNames[i] : std::string_view("?");
}

std::optional<HumanBone> humanBoneFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<HumanBone>(i);
    return std::nullopt;
}

void FieldTraits<HumanBoneMap>::read(const Json& j, HumanBoneMap& v, LoadContext& ctx) {
    if (!j.is_object()) throwWrongType("an object of bone names to references", j);
    // Filled apart from v, so an exception halfway leaves the old map as it was.
    HumanBoneMap out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto bone = humanBoneFromName(it.key());
        if (!bone) throw FieldError("unknown humanoid bone '" + it.key() + "'");
        // A null entry leaves the bone unmapped, though its name must still be a known one.
        if (it.value().is_null()) continue;
        try {
            out[*bone] = &readObjectRef(it.value(), ctx, nullptr)->transform();
        } catch (const FieldError& e) {
            throw FieldError("bone " + it.key() + ": " + e.what());
        }
    }
    v = std::move(out);
}

// Copies slot by slot, so each reference goes through the copy context like a single Ref field
// would.
void FieldTraits<HumanBoneMap>::copy(const HumanBoneMap& s, HumanBoneMap& d, const CopyContext& ctx) {
    for (size_t i = 0; i < s.bones.size(); ++i) FieldTraits<Ref<Transform>>::copy(s.bones[i], d.bones[i], ctx);
}

}  // namespace eng
