#include "camera/CameraPicture.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"

namespace game {

namespace {

// Clip-space w below which a point counts as behind the camera.
constexpr float kInFront = 1e-4f;

}  // namespace

CameraPicture::CameraPicture(const eng::Camera& camera)
    : worldToClip_(camera.projectionMatrix() * camera.worldToCameraMatrix()),
      width_(static_cast<float>(camera.pixelWidth())),
      height_(static_cast<float>(camera.pixelHeight())) {}

namespace {

// The clip x, y and w of a point (its z is never read here).
struct ClipXyw {
    float x, y, w;
    ClipXyw operator+(const ClipXyw& o) const { return {x + o.x, y + o.y, w + o.w}; }
    ClipXyw operator-() const { return {-x, -y, -w}; }
};

ClipXyw xyw(const eng::Vec4& v) { return {v.x, v.y, v.w}; }

}  // namespace

bool CameraPicture::shows(const eng::Bounds& box) const {
    // The box's corners in front of the camera, as a rectangle of the picture's plane; a corner
    // behind the camera leaves its side of that rectangle open.
    // A corner is the centre's clip position plus or minus each axis's column times the extent,
    // added in that order; the sums of the first one and two axes are shared between corners.
    const ClipXyw centre = xyw(worldToClip_ * eng::Vec4(box.center, 1));
    const ClipXyw ax = xyw(worldToClip_[0] * box.extents.x), ay = xyw(worldToClip_[1] * box.extents.y),
                  az = xyw(worldToClip_[2] * box.extents.z);
    const ClipXyw alongX[2] = {centre + -ax, centre + ax};
    const ClipXyw alongXy[4] = {alongX[0] + -ay, alongX[1] + -ay, alongX[0] + ay, alongX[1] + ay};
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    bool front = false, behind = false;
    for (int i = 0; i < 8; ++i) {
        const ClipXyw c = alongXy[i & 3] + ((i & 4) ? az : -az);
        if (c.w <= kInFront) {
            behind = true;
            continue;
        }
        front = true;
        const float x = c.x / c.w, y = c.y / c.w;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (!front) return false;
    if (behind) return true;  // it reaches past the camera: part of it is before the lens
    return maxX >= -1 && minX <= 1 && maxY >= -1 && minY <= 1;
}

std::optional<eng::Vec2> CameraPicture::screenPoint(const eng::Vec3& world) const {
    const eng::Vec4 c = worldToClip_ * eng::Vec4(world, 1);
    if (c.w <= kInFront) return std::nullopt;
    return eng::Vec2{(c.x / c.w * 0.5f + 0.5f) * width_, (c.y / c.w * 0.5f + 0.5f) * height_};
}

std::optional<float> CameraPicture::edgeX(float y, float z, int side) const {
    // Along the line, clip x and w are linear in x: x_c = a x + b, w = c x + d, and the edge is
    // where x_c = side * w.
    const eng::Vec4 at0 = worldToClip_ * eng::Vec4(0, y, z, 1);
    const eng::Vec4 at1 = worldToClip_ * eng::Vec4(1, y, z, 1);
    const float a = at1.x - at0.x, b = at0.x, c = at1.w - at0.w, d = at0.w;
    const float s = static_cast<float>(side);
    const float denominator = a - s * c;
    if (std::abs(denominator) < 1e-9f) return std::nullopt;
    const float x = (s * d - b) / denominator;
    if (c * x + d <= kInFront) return std::nullopt;
    return x;
}

}  // namespace game
