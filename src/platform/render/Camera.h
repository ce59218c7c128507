#pragma once
// A perspective camera. It looks along its object's +z; the scene's main camera is the first
// enabled camera on an object tagged "MainCamera".
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ray.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {

class Camera : public Component {
public:
    /// Flags of depthTextureMode.
    enum DepthTextureMode : int { None = 0, Depth = 1, DepthNormals = 2 };

    /// Vertical field of view in degrees.
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color clearColor{0.53f, 0.74f, 0.93f, 1};
    /// Bit set of DepthTextureMode: Depth makes the scene depth available to shaders that read it.
    int depthTextureMode = None;
    /// Cameras draw in increasing depth order.
    float depth = 0;

    /// Size in pixels of what the camera draws into (the screen; 720 x 1280 with no renderer).
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    /// World to camera space (camera space looks along -z, as GL expects).
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;
    /// Ray from the near plane through a screen pixel (x right, y up from the bottom left corner).
    Ray screenPointToRay(const Vec3& screenPoint) const;
    /// Screen pixel (x, y from the bottom left) of a world point; z is its distance along the view.
    Vec3 worldToScreenPoint(const Vec3& world) const;

    /// The main camera of the running scene, or nullptr.
    static Camera* main(const Engine& engine);

    static void reflect(TypeBuilder<Camera>& t) {
        t.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClipPlane", &Camera::nearClipPlane)
            .field("farClipPlane", &Camera::farClipPlane)
            .field("clearColor", &Camera::clearColor)
            .field("depthTextureMode", &Camera::depthTextureMode)
            .field("depth", &Camera::depth);
    }
};

}  // namespace eng
