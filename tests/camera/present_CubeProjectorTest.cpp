// The projector box's world-to-volume matrix as its material receives it, and the depth request.
#include <gtest/gtest.h>

#include "camera/PresentationTypes.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "support/TestSupport.h"

namespace {

// Loads a scene with a projector box and a camera, and checks what one engine frame writes to the
// box's material and to the camera's depth flags. The matrix is brought up to date during a frame,
// so a test places the box, runs a frame and only then reads the matrix through project().
// Component types are registered, and physics and the renderer installed, before the scene that
// uses them is loaded. Whether the renderer can draw is settled in SetUp by canDraw.
struct CubeProjectorTest : ::testing::Test {
    std::unique_ptr<eng::Engine> engine = test::makeEngine();
    // A renderer that can draw (on request, so no frame is drawn): the matrix is for pictures.
    bool canDraw = true;
    void SetUp() override {
        eng::registerPhysicsTypes(engine->types());
        eng::registerRenderTypes(engine->types());
        game::registerPresentationTypes(engine->types());
        eng::installPhysics(*engine);
        eng::Renderer& renderer = eng::installRenderer(*engine, true, !canDraw);
        ASSERT_EQ(renderer.drawing(), canDraw);
        renderer.setDrawOnRequest(true);
        ASSERT_TRUE(engine->scenes().loadNow("present_projector.json"));
    }
    eng::GameObject& projector() { return *engine->find("Projector"); }
    // The w of 1 lets the matrix's translation act on the point. The result is not divided by w,
    // which suits an affine matrix.
    eng::Vec3 project(const eng::Vec3& world) {
        const eng::Mat4 m =
            projector().requireComponent<eng::MeshRenderer>().sharedMaterial().getMatrix("_WorldToProjector");
        return eng::Vec3(m * eng::Vec4(world, 1.0f));
    }
};

TEST_F(CubeProjectorTest, MapsTheCubeOfTheBoxXSizeOntoTheUnitVolumeWithZReversed) {
    struct Case {
        const char* what;
        eng::Vec3 size, position, euler, scale, world, expected;
    };
    // The divisor is half the box's x size times its scale, on all three axes. In the "moved" row
    // half of 4 is 2, and (4, 2, 0) less the position (3, 0, 0) is (1, 2, 0), giving (0.5, 1, 0).
    // In "scaled by 2" it is 2 * 2 / 2 = 2, so each 1 becomes 0.5 and z changes sign.
    const Case cases[] = {
        {"box (2, 8, 8)", {2, 8, 8}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {"only x counts", {2, 1, 30}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {"scaled by 2", {2, 8, 8}, {0, 0, 0}, {0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {0.5f, 0.5f, -0.5f}},
        {"moved", {4, 4, 4}, {3, 0, 0}, {0, 0, 0}, {1, 1, 1}, {4, 2, 0}, {0.5f, 1, 0}},
        {"turned", {2, 2, 2}, {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Each row sets size, position, angles and scale, so nothing carries over from the row
        // before.
        projector().requireComponent<eng::BoxCollider>().size = c.size;
        eng::Transform& t = projector().transform();
        t.setLocalPosition(c.position);
        t.setLocalEulerAngles(c.euler);
        t.setLocalScale(c.scale);
        engine->frame(0.02);
        EXPECT_LT(eng::math::distance(project(c.world), c.expected), 1e-5f) << c.what;
    }
}

struct CubeProjectorWithoutDrawing : CubeProjectorTest {
    // The constructor runs before SetUp, which is where canDraw is read to create the renderer.
    CubeProjectorWithoutDrawing() { canDraw = false; }
};

TEST_F(CubeProjectorWithoutDrawing, LeavesTheMaterialAloneWhereNothingCanBeDrawn) {
    eng::Transform& t = projector().transform();
    // Moved off the origin so that a matrix computed for the box could not pass for the identity
    // expected below.
    t.setLocalPosition({3, 0, 0});
    engine->frame(0.02);
    EXPECT_EQ(projector().requireComponent<eng::MeshRenderer>().sharedMaterial().getMatrix("_WorldToProjector"),
              eng::Mat4(1.0f));
}

TEST_F(CubeProjectorTest, AsksTheMainCameraForDepthKeepingItsOtherFlags) {
    auto& camera = engine->find("Camera")->requireComponent<eng::Camera>();
    engine->frame(0.02);
    EXPECT_EQ(camera.depthTextureMode, eng::Camera::Depth | eng::Camera::DepthNormals);
    // A second frame shows that repeating the request neither toggles a flag nor drops one.
    engine->frame(0.02);
    EXPECT_EQ(camera.depthTextureMode, eng::Camera::Depth | eng::Camera::DepthNormals);
}

}  // namespace
