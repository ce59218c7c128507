/*
 * Maps the exact, case-sensitive spelling of a constraint to its flag by a linear scan of a
 * ten-entry table. Combined flags such as "FreezeAll" have entries of their own; an empty, unknown
 * or joined name like "FreezePositionX|FreezePositionY" gives nullopt.
 */
#include "platform/physics/PhysicsTypes.h"

#include <array>
#include <utility>

namespace eng {

std::optional<RigidbodyConstraints> constraintByName(std::string_view name) {
    using C = RigidbodyConstraints;
    static constexpr std::array<std::pair<std::string_view, C>, 10> names{{
        {"None", C::None},
        {"FreezePositionX", C::FreezePositionX},
        {"FreezePositionY", C::FreezePositionY},
        {"FreezePositionZ", C::FreezePositionZ},
        {"FreezeRotationX", C::FreezeRotationX},
        {"FreezeRotationY", C::FreezeRotationY},
        {"FreezeRotationZ", C::FreezeRotationZ},
        {"FreezePosition", C::FreezePosition},
        {"FreezeRotation", C::FreezeRotation},
        {"FreezeAll", C::FreezeAll},
    }};
    for (const auto& [n, c] : names)
        if (n == name) return c;
    return std::nullopt;
}

}  // namespace eng
