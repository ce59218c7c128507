#pragma once
// What a camera's picture shows, as a player sees it on screen: whether a box shows in it, where
// a point lands on it, and where a line across the world meets the picture's side edges. Made
// from the camera as it stands; it does not follow the camera after.
#include <optional>

#include "platform/core/Math.h"

namespace eng {
class Camera;
}

namespace game {

class CameraPicture {
public:
    explicit CameraPicture(const eng::Camera& camera);

    /// Whether any part of the box shows in the picture (in front of the camera and within its
    /// four edges).
    bool shows(const eng::Bounds& box) const;
    /// Screen pixel of a point in front of the camera (x right, y up from the bottom left), or
    /// nothing behind it.
    std::optional<eng::Vec2> screenPoint(const eng::Vec3& world) const;
    /// The world x at which the line through (x, y, z) along x meets the picture's left (side -1)
    /// or right (side +1) edge, or nothing where it does not meet it in front of the camera.
    std::optional<float> edgeX(float y, float z, int side) const;

    float width() const { return width_; }
    float height() const { return height_; }

private:
    eng::Mat4 worldToClip_{1.0f};
    float width_ = 0, height_ = 0;
};

}  // namespace game
