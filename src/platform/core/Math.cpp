/*
 * Supplies the vector, rotation and number helpers behind the engine's conventions. Interpolations
 * clamp t first, and rotations are built from angle-axis turns, basis vectors or direction pairs.
 * Degenerate input such as zero directions, parallel vectors or gimbal lock is caught before a
 * division or inverse function would break down. The functions keep no state; smoothDamp's
 * velocity belongs to the caller.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

// Works on the corners and converts back: centre 0 and half-size 1 on an axis, grown to 3, spans
// -1..3 and becomes centre 1, half-size 2.
void Bounds::encapsulate(const Vec3& p) {
    Vec3 lo = glm::min(min(), p);
    Vec3 hi = glm::max(max(), p);
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

namespace math {

float clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    t = clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// floor makes negative values wrap upwards: -30 with length 360 gives 330. The clamp absorbs
// rounding, so length itself can be returned.
float repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }

float lerpAngle(float a, float b, float t) {
    float delta = repeat(b - a, 360.0f);
    // From 350 to 10 the wrapped difference is 20, so t = 0.5 gives 360; the result is not wrapped
    // again. A difference of exactly 180 stays positive.
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * clamp01(t);
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    t = clamp01(t);
    if (t == 0.0f) return a;
    if (t == 1.0f) return b;
    return slerp(slerpEnds(a, b), t);
}

SlerpEnds slerpEnds(const Quat& a, const Quat& b) {
    // As glm::slerp (the short way round, linear when nearly equal), but with the double-precision
    // acos and sin: the float ones differ in the last bit between processors (x86-64 and arm64
    // builds of the C library), which would part the same race on two devices.
    SlerpEnds e;
    e.a = a;
    e.b = b;
    e.to = b;
    float c = glm::dot(a, b);
    // q and -q are the same rotation; a negative dot product means the other sign lies on the
    // shorter arc.
    if (c < 0.0f) {
        e.to = -b;
        c = -c;
    }
    // Near a dot product of 1 the sine approaches 0 and could not serve as a divisor; rounding
    // slightly above 1 also lands here, before acos.
    e.linear = c > 1.0f - std::numeric_limits<float>::epsilon();
    if (e.linear) return e;
    e.angle = std::acos(static_cast<double>(c));
    e.sinAngle = std::sin(e.angle);
    return e;
}

Quat slerp(const SlerpEnds& e, float t) {
    t = clamp01(t);
    if (t == 0.0f) return e.a;
    // Returns b with its own sign rather than e.to, matching the other slerp.
    if (t == 1.0f) return e.b;
    if (e.linear) return glm::normalize(e.a * (1.0f - t) + e.to * t);
    const auto wa = static_cast<float>(std::sin((1.0 - t) * e.angle) / e.sinAngle);
    const auto wb = static_cast<float>(std::sin(t * e.angle) / e.sinAngle);
    return glm::normalize(e.a * wa + e.to * wb);
}

float sqrLength(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
float length(const Vec3& v) { return std::sqrt(sqrLength(v)); }
float distance(const Vec3& a, const Vec3& b) { return length(a - b); }

Vec3 normalized(const Vec3& v) {
    float len = length(v);
    return len > 1e-5f ? v / len : Vec3(0.0f);
}

bool approxEqual(const Vec3& a, const Vec3& b) { return sqrLength(a - b) < 1e-10f; }

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float dist = length(d);
    // The zero test matters for a negative maxDelta, which would otherwise divide by zero;
    // elsewhere such a value moves away from the target.
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

Quat angleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis)); }

Quat euler(const Vec3& d) { return angleAxis(d.y, kUp) * angleAxis(d.x, kRight) * angleAxis(d.z, kForward); }

static float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360, which must become 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 eulerAngles(const Quat& qIn) {
    // Rotation matrix of q = Ry * Rx * Rz; element m[c][r] is column c, row r.
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    float sx = -m[2][1];  // row 1, column 2
    // Rounding can push the sine just past 1, where asin gives NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    // Double-precision asin and atan2, for the same result on every processor (see slerp).
    const auto atan2 = [](float a, float b) { return static_cast<float>(std::atan2(double(a), double(b))); };
    const auto x = static_cast<float>(std::asin(double(sx)));
    float y, z;
    if (std::abs(sx) < 0.9999999f) {
        y = atan2(m[2][0], m[2][2]);
        z = atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold z into y.
        y = atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    Vec3 f = normalized(forwardIn);
    if (f == Vec3(0.0f)) return kIdentity;
    Vec3 r = glm::cross(upIn, f);
    // Forward is parallel to up, or up is zero, so no right vector exists; turn +z onto forward
    // the shortest way.
    if (sqrLength(r) < 1e-12f) return fromToRotation(kForward, f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat fromToRotation(const Vec3& fromIn, const Vec3& toIn) {
    Vec3 a = normalized(fromIn), b = normalized(toIn);
    if (a == Vec3(0.0f) || b == Vec3(0.0f)) return kIdentity;
    float c = glm::dot(a, b);
    if (c > 0.999999f) return kIdentity;
    if (c < -0.999999f) {
        // Any axis at right angles to a turns it round; take the one nearest world up, so that a
        // half turn between horizontal directions stays a turn about the vertical.
        Vec3 axis = kUp - a * glm::dot(a, kUp);
        // When a is itself vertical nothing is left of up, so a horizontal axis is used.
        if (sqrLength(axis) < 1e-6f) axis = glm::cross(kRight, a);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    Vec3 axis = glm::cross(a, b);
    // s is twice the cosine of the half angle. For a right angle c = 0 and s is about 1.414,
    // giving w and the axis part a length of about 0.707 each.
    float s = std::sqrt((1.0f + c) * 2.0f);
    return glm::normalize(Quat(s * 0.5f, axis.x / s, axis.y / s, axis.z / s));
}

Mat4 trs(const Vec3& p, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the rotation's columns equals multiplying by the scale matrix on the right, so scale
    // applies before rotation.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1.0f);
    return m;
}

Mat4 ortho(float l, float r, float b, float t, float n, float f) { return glm::ortho(l, r, b, t, n, f); }

// The caller must pass the same velocity back on each step. From rest at 0 towards 1 with
// smoothTime 0.5 and dt 0.1, omega is 4, x is 0.4, and the first step lands near 0.06.
Vec3 smoothDamp(const Vec3& current, const Vec3& targetIn, Vec3& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - targetIn;
    Vec3 target = current - change;
    Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    Vec3 output = target + (change + temp) * exp;
    // Positive when the output lies beyond the goal as seen from the start.
    if (glm::dot(targetIn - current, output - targetIn) > 0.0f) {
        output = targetIn;
        velocity = Vec3(0.0f);
    }
    return output;
}

int roundToEven(double v) {
    const double r = std::nearbyint(v);
    if (std::isnan(r)) return 0;
    // Clamped before the cast, because converting an out-of-range double to int is undefined.
    return static_cast<int>(std::clamp(r, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int addSaturated(int a, long long b) {
    // b is first held to 2^40 either way, so the sum cannot overflow, yet that still exceeds the
    // whole int span and saturates correctly.
    return static_cast<int>(std::clamp(static_cast<long long>(a) + std::clamp(b, -(1LL << 40), 1LL << 40),
                                       static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

// 7.5 gives "0008", -3 gives "-0003" and 12345 keeps its five digits; infinities also give "NaN".
std::string format0000(double v) {
    double r = std::round(v);  // halves away from zero
    if (!std::isfinite(r)) return "NaN";
    long long n = static_cast<long long>(r);
    char buf[32];
    if (n < 0) std::snprintf(buf, sizeof buf, "-%04lld", -n);
    else std::snprintf(buf, sizeof buf, "%04lld", n);
    return buf;
}

}  // namespace math
}  // namespace eng
