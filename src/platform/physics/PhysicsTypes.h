#pragma once
// Small value types shared by the physics components: constraint flags, force modes, collision
// detection modes and the trigger setting of queries.
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace eng {

/// Per-axis freezes of a rigid body, as one bit set. Position freezes are along world axes,
/// rotation freezes about world axes.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
/// Complement within the six freeze bits: ~FreezePositionY frees y and freezes everything else.
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) &
                                             static_cast<uint32_t>(RigidbodyConstraints::FreezeAll));
}
constexpr RigidbodyConstraints& operator|=(RigidbodyConstraints& a, RigidbodyConstraints b) { return a = a | b; }
constexpr RigidbodyConstraints& operator&=(RigidbodyConstraints& a, RigidbodyConstraints b) { return a = a & b; }
/// True when every bit of `flags` is set in `set`.
constexpr bool hasAll(RigidbodyConstraints set, RigidbodyConstraints flags) { return (set & flags) == flags; }

/// How addForce and addTorque treat their vector.
enum class ForceMode {
    Force,           ///< Continuous force (mass-dependent), applied over the next physics step.
    Acceleration,    ///< Continuous acceleration (mass-independent), over the next physics step.
    Impulse,         ///< Instant change of momentum (mass-dependent).
    VelocityChange,  ///< Instant change of velocity (mass-independent).
};

/// Discrete tests overlaps at the end of each substep; continuous sweeps fast bodies between them.
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1 };

/// The flag of one name ("FreezePositionY", "FreezeRotation", "FreezeAll", ...), or nullopt.
std::optional<RigidbodyConstraints> constraintByName(std::string_view name);

/// Whether a query reports trigger colliders: as the world's global setting says, always, or never.
enum class QueryTriggers { UseGlobal, Collide, Ignore };

namespace physics {
/// The "unlimited" length of a ray query.
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
}  // namespace physics

}  // namespace eng
