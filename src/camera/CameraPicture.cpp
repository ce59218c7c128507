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

bool CameraPicture::shows(const eng::Bounds& box) const {
    // The box's corners in front of the camera, as a rectangle of the picture's plane; a corner
    // behind the camera leaves its side of that rectangle open.
    // A corner is the centre's clip position plus or minus each axis's column times the extent.
    const eng::Vec4 centre = worldToClip_ * eng::Vec4(box.center, 1);
    const eng::Vec4 ax = worldToClip_[0] * box.extents.x, ay = worldToClip_[1] * box.extents.y,
                    az = worldToClip_[2] * box.extents.z;
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    bool front = false, behind = false;
    for (int i = 0; i < 8; ++i) {
        const eng::Vec4 c = centre + ((i & 1) ? ax : -ax) + ((i & 2) ? ay : -ay) + ((i & 4) ? az : -az);
        if (c.w <= kInFront) {
            behind = true;
            continue;
        }
        front = true;
        minX = std::min(minX, c.x / c.w);
        maxX = std::max(maxX, c.x / c.w);
        minY = std::min(minY, c.y / c.w);
        maxY = std::max(maxY, c.y / c.w);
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
