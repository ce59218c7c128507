/*
 * Turns the camera object's pose and lens fields into matrices, and uses them to convert between
 * world points and screen pixels in both directions. The matrices are rebuilt on each call, so a
 * change to the transform, the fields or the screen size takes effect at once. Without a renderer
 * the sizes fall back to fixed defaults, which keeps the conversions working.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"

namespace eng {

int Camera::pixelWidth() const {
    const auto* r = engine().findSubsystem<Renderer>();
    return r ? r->width() : Renderer::kDefaultWidth;
}

int Camera::pixelHeight() const {
    const auto* r = engine().findSubsystem<Renderer>();
    return r ? r->height() : Renderer::kDefaultHeight;
}

float Camera::aspect() const {
    int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Built from position and rotation alone, so the object's scale does not distort the view.
    Mat4 camToWorld = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The world is left-handed with +z forward; GL's eye space looks along -z.
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(camToWorld);
}

Mat4 Camera::projectionMatrix() const {
    // Keeps the half angle off 0 and 90 degrees, where the tangent is zero or unbounded.
    float fov = glm::clamp(fieldOfView, 0.01f, 179.0f);
    // glm::perspective, with the double-precision tan: the float one differs in the last bit between
    // processors, and the game reads screen positions from this matrix.
    const auto f = static_cast<float>(1.0 / std::tan(double(glm::radians(fov)) / 2.0));
    const float n = nearClipPlane, d = farClipPlane - nearClipPlane;
    Mat4 m(0.0f);
    m[0][0] = f / aspect();
    m[1][1] = f;
    m[2][2] = -(farClipPlane + n) / d;
    m[2][3] = -1.0f;
    m[3][2] = -(2.0f * farClipPlane * n) / d;
    return m;
}

Ray Camera::screenPointToRay(const Vec3& p) const {
    Mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    // With a width of 720, p.x = 360 gives 0 and 720 gives 1; p.z is ignored.
    float x = 2.0f * p.x / static_cast<float>(pixelWidth()) - 1.0f;
    float y = 2.0f * p.y / static_cast<float>(pixelHeight()) - 1.0f;
    Vec4 n = inv * Vec4(x, y, -1, 1);
    Vec4 f = inv * Vec4(x, y, 1, 1);
    Vec3 nearPoint = Vec3(n) / n.w, farPoint = Vec3(f) / f.w;
    return Ray{nearPoint, math::normalized(farPoint - nearPoint)};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    Vec4 eye = worldToCameraMatrix() * Vec4(world, 1);
    Vec4 clip = projectionMatrix() * eye;
    // In the camera's own plane w is 0 and there is no pixel to divide out. Points behind the
    // camera still get a pixel, but with negative z, so callers must check z.
    if (clip.w == 0) return {0, 0, -eye.z};
    Vec3 ndc = Vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(pixelWidth()),
            (ndc.y * 0.5f + 0.5f) * static_cast<float>(pixelHeight()), -eye.z};
}

Camera* Camera::main(const Engine& engine) {
    for (GameObject* o : engine.findGameObjectsWithTag("MainCamera"))
        for (Camera* c : o->getComponents<Camera>())
            if (c->enabled()) return c;
    return nullptr;
}

}  // namespace eng
