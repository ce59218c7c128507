#pragma once
// Math types and the engine's conventions: left-handed world, y up, z forward, x right;
// Euler angles in degrees applied z, then x, then y; clamped interpolations of the form a + (b - a) * t.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// A colour as four floats r, g, b, a in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

/// An axis-aligned box given by centre and half-size.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    /// Grows the box so that it contains p.
    void encapsulate(const Vec3& p);
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kRight{1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

float clamp01(float t);
/// a + (b - a) * t with t clamped to 0..1; t = 1 gives b exactly.
float lerp(float a, float b, float t);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
/// Interpolates angles in degrees the shorter way round.
float lerpAngle(float a, float b, float t);
/// t wrapped into 0..length.
float repeat(float t, float length);
/// Spherical interpolation along the shorter arc, t clamped to 0..1.
Quat slerp(const Quat& a, const Quat& b, float t);
/// What slerp between two rotations works out before it looks at t, kept for many slerps between
/// the same pair (a clip's neighbouring keys).
struct SlerpEnds {
    Quat a{1, 0, 0, 0};
    Quat b{1, 0, 0, 0};
    Quat to{1, 0, 0, 0};  // b, or -b when that is the shorter way
    bool linear = true;   // nearly equal: a normalised lerp
    double angle = 0;
    double sinAngle = 0;
};
SlerpEnds slerpEnds(const Quat& a, const Quat& b);
/// slerp(e.a, e.b, t), bit for bit.
Quat slerp(const SlerpEnds& e, float t);

/// Unit vector, or the zero vector for vectors shorter than 1e-5.
Vec3 normalized(const Vec3& v);
float length(const Vec3& v);
float sqrLength(const Vec3& v);
float distance(const Vec3& a, const Vec3& b);
/// The engine's approximate equality: squared length of the difference below 1e-10.
bool approxEqual(const Vec3& a, const Vec3& b);
/// Moves current towards target by at most maxDelta, landing on target when nearer.
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);

/// Rotation from Euler angles in degrees (applied z, then x, then y).
Quat euler(const Vec3& degrees);
/// Euler angles in degrees, each in 0..360, of a rotation (inverse of euler()).
Vec3 eulerAngles(const Quat& q);
/// Rotation of angle degrees about axis.
Quat angleAxis(float degrees, const Vec3& axis);
/// Rotation that turns +z onto forward with up as close to `up` as possible; identity for a zero forward.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
/// Shortest rotation turning direction from onto direction to; identity when either is zero. For
/// opposite directions, the half turn about the axis nearest world up.
Quat fromToRotation(const Vec3& from, const Vec3& to);

/// Translation * rotation * scale.
Mat4 trs(const Vec3& position, const Quat& rotation, const Vec3& scale);
/// The orthographic projection of glOrtho.
Mat4 ortho(float left, float right, float bottom, float top, float near, float far);

/// Critically damped smoothing towards target (omega = 2 / smoothTime, cubic approximation of
/// exp(-omega dt), no maximum speed); never overshoots, and landing on the goal zeroes velocity.
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt);

/// Rounds to the nearest integer, halves to the even neighbour; held to the int range (NaN: 0).
int roundToEven(double v);
/// a + b held to the int range: a sum that only grows stops at the largest int.
int addSaturated(int a, long long b);
/// Formats v with the numeric format "0000": rounded half away from zero, at least four digits.
std::string format0000(double v);

}  // namespace math
}  // namespace eng
