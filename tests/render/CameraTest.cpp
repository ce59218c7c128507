// Cameras as the game uses them: screen point to ray, world to screen, the main camera by tag.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/core/Math.h"
#include "platform/render/Camera.h"
#include "render/RenderFixture.h"

namespace {

using eng::Vec3;

TEST(Camera, ScreenPointToRayOfAKnownCamera) {
    // No drawing: the screen is the default 720 x 1280 portrait picture.
    test::RenderedScene s("", 720, 1280, true);
    auto& o = s.engine->createObject("Cam");
    o.setTag("MainCamera");
    auto& cam = o.addComponent<eng::Camera>();
    cam.fieldOfView = 60;
    cam.nearClipPlane = 0.5f;
    o.transform().setPosition({1, 2, 3});
    o.transform().setEulerAngles({0, 90, 0});  // looking along +x
    ASSERT_EQ(eng::Camera::main(*s.engine), &cam);

    const float tanHalf = std::tan(eng::math::kDeg2Rad * 30);
    const float aspect = 720.0f / 1280.0f;
    struct Case {
        Vec3 screen;
        Vec3 direction;  // before normalising
    } cases[] = {
        {{360, 640, 0}, {1, 0, 0}},
        {{360, 1280, 0}, {1, tanHalf, 0}},           // top edge
        {{360, 0, 0}, {1, -tanHalf, 0}},             // bottom edge
        {{720, 640, 0}, {1, 0, -tanHalf * aspect}},  // right edge: the camera's right is world -z
        {{0, 0, 0}, {1, -tanHalf, tanHalf * aspect}},
    };
    for (const auto& c : cases) {
        eng::Ray r = cam.screenPointToRay(c.screen);
        Vec3 d = glm::normalize(c.direction);
        EXPECT_NEAR(glm::length(r.direction), 1, 1e-5);
        EXPECT_NEAR(glm::dot(r.direction, d), 1, 1e-5) << c.screen.x << "," << c.screen.y;
        // The ray starts on the near plane.
        EXPECT_NEAR(r.origin.x, 1.5f, 1e-4);
        // And the screen point of a point along it is the pixel again.
        Vec3 back = cam.worldToScreenPoint(r.getPoint(10));
        EXPECT_NEAR(back.x, c.screen.x, 0.05f);
        EXPECT_NEAR(back.y, c.screen.y, 0.05f);
    }
}

TEST(Camera, MainCameraIsTheFirstEnabledOneTagged) {
    test::RenderedScene s("", 720, 1280, true);
    auto& untagged = s.engine->createObject("Free").addComponent<eng::Camera>();
    (void)untagged;
    EXPECT_EQ(eng::Camera::main(*s.engine), nullptr);
    auto& a = s.engine->createObject("A");
    a.setTag("MainCamera");
    auto& ca = a.addComponent<eng::Camera>();
    auto& b = s.engine->createObject("B");
    b.setTag("MainCamera");
    auto& cb = b.addComponent<eng::Camera>();
    EXPECT_EQ(eng::Camera::main(*s.engine), &ca);
    ca.setEnabled(false);
    EXPECT_EQ(eng::Camera::main(*s.engine), &cb);
}

}  // namespace
