// Offscreen pictures of small fixture scenes, checked pixel by pixel.
#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "platform/render/Atmosphere.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/AssetStore.h"
#include "render/RenderFixture.h"

namespace {

using test::colorIs;

float luminance(const eng::Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Image pixel (row from the top) of a world point seen by the main camera.
std::pair<int, int> pixelOf(eng::Engine& e, const eng::RgbaImage& img, eng::Vec3 world) {
    eng::Vec3 s = eng::Camera::main(e)->worldToScreenPoint(world);
    return {static_cast<int>(s.x), img.height - 1 - static_cast<int>(s.y)};
}

TEST(RenderPixels, OpaqueBlendedAndBehindTheCamera) {
    test::RenderedScene s("render_scene_basic.json");
    auto img = s.frame();
    ASSERT_EQ(img.width, 72);
    ASSERT_EQ(img.height, 128);
    // The red wall where the camera looks, the clear colour in the corners.
    EXPECT_TRUE(colorIs(img, 36, 64, 1, 0, 0));
    EXPECT_TRUE(colorIs(img, 36, 45, 1, 0, 0));
    EXPECT_TRUE(colorIs(img, 0, 0, 0, 0, 0.2f));
    EXPECT_TRUE(colorIs(img, 71, 127, 0, 0, 0.2f));
    // Half-transparent white glass over the red wall.
    auto [gx, gy] = pixelOf(*s.engine, img, {1, 0, 4.95f});
    EXPECT_TRUE(colorIs(img, gx, gy, 1, 0.5f, 0.5f, 0.04f));
    // The green box behind the camera shows nowhere.
    int green = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) green += img.at(x, y).g > 0.6f && img.at(x, y).r < 0.5f;
    EXPECT_EQ(green, 0);
}

TEST(RenderPixels, MaterialEditsShowAndCopiesStayApart) {
    test::RenderedScene s("render_scene_basic.json");
    auto* wall = s.engine->find("Red wall")->getComponent<eng::MeshRenderer>();
    auto* glass = s.engine->find("Glass")->getComponent<eng::MeshRenderer>();
    const auto sharedList = wall->sharedMaterials();
    const eng::Material* shared = &wall->sharedMaterial();
    // The renderer's own copy changes this renderer only; the shared one stays red.
    wall->material().setColor({0, 0, 1, 1});
    EXPECT_NE(&wall->material(), shared);
    EXPECT_EQ(&wall->material(), &wall->material()) << "a second access must not copy again";
    EXPECT_EQ(shared->color(), (eng::Color{1, 0, 0, 1}));
    // Writing the list swaps what is drawn: the glass gets the wall's shared red material.
    glass->setMaterials(sharedList);
    auto img = s.frame();
    EXPECT_TRUE(colorIs(img, 36, 64, 0, 0, 1));
    auto [gx, gy] = pixelOf(*s.engine, img, {1, 0, 4.95f});
    EXPECT_TRUE(colorIs(img, gx, gy, 1, 0, 0));
}

// Only the light's caster layers darken the ground, whatever the shadow map's size.
TEST(RenderPixels, DirectionalLightCastsShadowFromItsCasterLayers) {
    struct Case {
        eng::LayerMask casters;
        int resolution;
        bool shadowed;
    };
    const Case cases[] = {{eng::LayerMask::all(), 1024, true},
                          {eng::LayerMask::only(0), 256, true},
                          {eng::LayerMask::only(3), 1024, false},
                          {eng::LayerMask::none(), 512, false}};
    for (const Case& c : cases) {
        test::RenderedScene s("render_scene_shadow.json", 144, 256);
        auto& light = *s.engine->find("Sun")->getComponent<eng::Light>();
        light.shadowCasters = c.casters;
        light.shadowResolution = c.resolution;
        auto img = s.frame();
        // The light comes from -x above, so the box's shadow falls on +x of it.
        auto [sx, sy] = pixelOf(*s.engine, img, {1.4f, 0, 0});
        auto [lx, ly] = pixelOf(*s.engine, img, {-1.4f, 0, 0});
        float shadowed = luminance(img.at(sx, sy)), lit = luminance(img.at(lx, ly));
        EXPECT_GT(lit, 0.5f);
        if (c.shadowed) EXPECT_LT(shadowed, lit * 0.6f) << "mask " << c.casters.bits << " size " << c.resolution;
        else EXPECT_NEAR(shadowed, lit, 0.02f) << "mask " << c.casters.bits << " size " << c.resolution;
    }
}

// A lit material draws with only the features it uses compiled in: each one still shows when a
// material takes it up, and the plain lit ground stays as it was when it does not.
TEST(RenderPixels, EachMaterialFeatureShowsWhenAMaterialUsesIt) {
    struct Look {
        eng::Color lit, shadowed;  // ground beside the box and in its shadow
        float total = 0;           // the whole picture's luminance
    };
    auto draw = [](const std::function<void(eng::Material&, eng::MeshRenderer&, eng::Renderer&)>& edit) {
        test::RenderedScene s("render_scene_shadow.json", 144, 256);
        auto& ground = *s.engine->find("Ground")->getComponent<eng::MeshRenderer>();
        edit(ground.material(), ground, *s.renderer);
        auto img = s.frame();
        auto [sx, sy] = pixelOf(*s.engine, img, {1.4f, 0, 0});
        auto [lx, ly] = pixelOf(*s.engine, img, {-1.4f, 0, 0});
        Look l{img.at(lx, ly), img.at(sx, sy)};
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) l.total += luminance(img.at(x, y));
        return l;
    };
    auto near = [](const eng::Color& a, const eng::Color& b) { return test::near(a, b.r, b.g, b.b, 0.02f); };
    const Look plain = draw([](eng::Material&, eng::MeshRenderer&, eng::Renderer&) {});
    ASSERT_LT(luminance(plain.shadowed), luminance(plain.lit) * 0.6f);
    const Look fogged = draw([](eng::Material&, eng::MeshRenderer&, eng::Renderer& r) {
        r.fogColor = {1, 0, 0, 1};
        r.fogStart = 0;
        r.fogEnd = 30;
    });

    struct Case {
        const char* name;
        std::function<void(eng::Material&, eng::MeshRenderer&, eng::Renderer&)> edit;
        std::function<bool(const Look&)> shows;
    };
    const Case cases[] = {
        {"unlit: its own colour, no light or shadow",
         [](eng::Material& m, eng::MeshRenderer&, eng::Renderer&) { m.shader = "Unlit"; },
         [&](const Look& l) { return test::near(l.lit, 0.8f, 0.8f, 0.8f, 0.01f) && near(l.shadowed, l.lit); }},
        {"texture: the colour times the texel",
         [](eng::Material& m, eng::MeshRenderer&, eng::Renderer&) {
             m.setTexture("_MainTex", eng::Texture::solid(2, 2, 255, 128, 0));
         },
         [&](const Look& l) {
             return near(l.lit, {plain.lit.r, plain.lit.g * 128 / 255, 0, 1}) &&
                    near(l.shadowed, {plain.shadowed.r, plain.shadowed.g * 128 / 255, 0, 1});
         }},
        {"gloss: a highlight on top of the same light",
         [](eng::Material& m, eng::MeshRenderer&, eng::Renderer&) { m.setFloat("_Glossiness", 0.4f); },
         [&](const Look& l) { return l.total > plain.total + 1 && luminance(l.shadowed) < luminance(l.lit) * 0.6f; }},
        {"not receiving shadows: the shadowed ground as the lit",
         [](eng::Material&, eng::MeshRenderer& r, eng::Renderer&) { r.receiveShadows = false; },
         [&](const Look& l) { return near(l.lit, plain.lit) && near(l.shadowed, plain.lit); }},
        {"fog: the scene's fog reddens it",
         [](eng::Material&, eng::MeshRenderer&, eng::Renderer& r) {
             r.fogColor = {1, 0, 0, 1};
             r.fogStart = 0;
             r.fogEnd = 30;
         },
         [&](const Look& l) {
             return l.lit.r > plain.lit.r && l.lit.g < plain.lit.g - 0.1f && l.lit.b < plain.lit.b - 0.1f;
         }},
        {"fog kept off by the material",
         [](eng::Material& m, eng::MeshRenderer&, eng::Renderer& r) {
             m.setFloat("_Fog", 0);
             r.fogColor = {1, 0, 0, 1};
             r.fogStart = 0;
             r.fogEnd = 30;
         },
         [&](const Look& l) { return near(l.lit, plain.lit) && near(l.shadowed, plain.shadowed); }},
        {"fog on the textured ground too",
         [](eng::Material& m, eng::MeshRenderer&, eng::Renderer& r) {
             m.setTexture("_MainTex", eng::Texture::solid(2, 2, 255, 255, 255));
             r.fogColor = {1, 0, 0, 1};
             r.fogStart = 0;
             r.fogEnd = 30;
         },
         [&](const Look& l) { return near(l.lit, fogged.lit) && near(l.shadowed, fogged.shadowed); }},
    };
    for (const Case& c : cases) {
        const Look l = draw(c.edit);
        EXPECT_TRUE(c.shows(l)) << c.name << ": beside the box (" << l.lit.r << ", " << l.lit.g << ", " << l.lit.b
                                << "), in its shadow (" << l.shadowed.r << ", " << l.shadowed.g << ", " << l.shadowed.b
                                << "), picture " << l.total << " against " << plain.total;
    }
}

TEST(RenderPixels, ProjectorDarkensTheSceneDepthInsideItsBox) {
    test::RenderedScene s("render_scene_projector.json");
    auto& box = s.engine->find("Projector")->transform();
    auto* mr = s.engine->find("Projector")->getComponent<eng::MeshRenderer>();
    // The unit box in its own units, as a projector component hands it over.
    mr->sharedMaterial().setMatrix("_WorldToProjector",
                                   eng::math::ortho(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f) * box.worldToLocalMatrix());
    auto img = s.frame();
    auto [cx, cy] = pixelOf(*s.engine, img, {0, 0, 0});
    auto [ox, oy] = pixelOf(*s.engine, img, {1.6f, 0, 0});
    EXPECT_LT(luminance(img.at(cx, cy)), 0.35f);
    EXPECT_TRUE(colorIs(img, ox, oy, 1, 1, 1));
    // Without the camera's depth texture the projector has nothing to project onto.
    eng::Camera::main(*s.engine)->depthTextureMode = eng::Camera::None;
    img = s.frame();
    EXPECT_TRUE(colorIs(img, cx, cy, 1, 1, 1));
}

// Over flat ground a projector drawn as a quad on that ground shows the same blob as the one that
// reads the scene depth; something standing in the box is no longer darkened by it.
TEST(RenderPixels, ProjectorOnFlatGroundDrawsItsBlobOnAQuad) {
    test::RenderedScene s("render_scene_projector.json");
    auto& box = s.engine->find("Projector")->transform();
    eng::Material& shadow = s.engine->find("Projector")->getComponent<eng::MeshRenderer>()->sharedMaterial();
    shadow.setMatrix("_WorldToProjector",
                     eng::math::ortho(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f) * box.worldToLocalMatrix());
    const auto projected = s.frame();
    shadow.setFloat("_FlatGround", 0);
    const auto quad = s.frame();
    ASSERT_EQ(quad.width, projected.width);
    int darkened = 0, worst = 0;
    for (int y = 0; y < quad.height; ++y)
        for (int x = 0; x < quad.width; ++x) {
            const eng::Color a = projected.at(x, y), b = quad.at(x, y);
            darkened += b.r < 0.5f;
            worst =
                std::max(worst, static_cast<int>(std::lround(
                                    255 * std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}))));
        }
    EXPECT_GT(darkened, 100) << "the blob is there";
    EXPECT_LE(worst, 2) << "and it is the projected one";
    // A box standing in the projector's volume: the quad lies under it.
    auto& crate = s.engine->createObject("Crate");
    crate.transform().setPosition({0, 0.2f, 0});
    crate.transform().setLocalScale(eng::Vec3(0.3f));
    auto& mr = crate.addComponent<eng::MeshRenderer>();
    mr.mesh = s.engine->assets().load<eng::Mesh>("box");
    mr.setSharedMaterials({s.engine->assets().load<eng::Material>("render_mat_white.json")});
    const auto withCrate = s.frame();
    auto [cx, cy] = pixelOf(*s.engine, withCrate, {0, 0.35f, 0});
    EXPECT_TRUE(colorIs(withCrate, cx, cy, 1, 1, 1));
}

// A runner's soft shadow darkens the ground around it and other objects, never the objects of the
// layers its material ignores, whatever stands in front of what.
TEST(RenderPixels, ProjectorLeavesTheLayersItIgnores) {
    test::RenderedScene s("render_scene_projector_layers.json");
    auto& box = s.engine->find("Projector")->transform();
    eng::Material& shadow = s.engine->find("Projector")->getComponent<eng::MeshRenderer>()->sharedMaterial();
    ASSERT_EQ(shadow.ignoreLayers, 1u << 8);
    shadow.setMatrix("_WorldToProjector",
                     eng::math::ortho(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f) * box.worldToLocalMatrix());
    auto img = s.frame();
    auto [rx, ry] = pixelOf(*s.engine, img, {-0.4f, 0.4f, 0});
    auto [gx, gy] = pixelOf(*s.engine, img, {0.4f, 0.4f, 0});
    auto [wx, wy] = pixelOf(*s.engine, img, {0, 0, 0.45f});
    EXPECT_TRUE(colorIs(img, rx, ry, 1, 0, 0)) << "the ignored layer keeps its colour";
    EXPECT_LT(img.at(gx, gy).g, 0.5f) << "another layer is darkened";
    EXPECT_LT(luminance(img.at(wx, wy)), 0.5f) << "the ground is darkened";
    // The same scene without the ignored layer: the red box darkens too.
    shadow.ignoreLayers = 0;
    img = s.frame();
    EXPECT_LT(img.at(rx, ry).r, 0.5f);
    // A projector on the ground layer only: the ground is left, both boxes darken.
    shadow.ignoreLayers = 1u << 0;
    img = s.frame();
    EXPECT_TRUE(colorIs(img, wx, wy, 1, 1, 1));
    EXPECT_LT(img.at(rx, ry).r, 0.5f);
    EXPECT_LT(img.at(gx, gy).g, 0.5f);
}

TEST(RenderPixels, UiFillAndText) {
    test::RenderedScene s("render_scene_ui.json", 144, 256);
    auto img = s.frame();
    // The bar fills the canvas width at mid height; fill 0.5 shows its left half only.
    const int y = 128;
    for (float f : {0.02f, 0.25f, 0.45f}) EXPECT_TRUE(colorIs(img, static_cast<int>(f * 144), y, 1, 1, 1)) << f;
    for (float f : {0.55f, 0.75f, 0.98f}) EXPECT_TRUE(colorIs(img, static_cast<int>(f * 144), y, 0, 0, 0)) << f;
    // Yellow glyph pixels inside the label's rect and none far from it.
    int inside = 0, outside = 0;
    for (int py = 0; py < img.height; ++py)
        for (int px = 0; px < img.width; ++px) {
            eng::Color c = img.at(px, py);
            bool yellow = c.r > 0.8f && c.g > 0.8f && c.b < 0.3f;
            bool inLabel = py > 256 * 0.2f - 20 && py < 256 * 0.2f + 20;
            (inLabel ? inside : outside) += yellow;
        }
    EXPECT_GT(inside, 60);
    EXPECT_EQ(outside, 0);
}

// A backdrop blends from its colour to its top colour with world height, and keeps the fog off;
// the scene's fog, full from half a unit on, turns everything else its colour.
TEST(RenderPixels, GradientBackdropStaysOutOfTheFogAndConesNarrowUpwards) {
    test::RenderedScene s("render_scene_sky.json");
    auto img = s.frame();
    auto at = [&](eng::Vec3 world) {
        auto [x, y] = pixelOf(*s.engine, img, world);
        return img.at(x, y);
    };
    EXPECT_TRUE(test::near(at({1.5f, 4, 9.5f}), 0, 0, 1)) << "above the gradient: the top colour";
    EXPECT_TRUE(test::near(at({1.5f, -4, 9.5f}), 1, 0, 0)) << "below it: the colour";
    EXPECT_TRUE(test::near(at({1.5f, 0, 9.5f}), 0.5f, 0, 0.5f, 0.06f)) << "half way: between the two";
    auto greenIn = [&](float worldY) {
        auto [x, y] = pixelOf(*s.engine, img, {-1.5f, worldY, 7.25f});
        (void)x;
        int n = 0;
        for (int px = 0; px < img.width; ++px) n += test::near(img.at(px, y), 0, 1, 0);
        return n;
    };
    EXPECT_GT(greenIn(-4.1f), 2 * greenIn(-2.95f)) << "the fogged cone is wide at its base, narrow at its tip";
    EXPECT_GT(greenIn(-2.95f), 0);
}

// An environment's atmosphere replaces the scene file's fog and ambient light while it is enabled.
TEST(RenderPixels, AnEnabledAtmosphereSetsTheFog) {
    test::RenderedScene s("render_scene_sky.json");
    eng::GameObject& env = s.engine->createObject("Environment");
    env.setActive(false);
    auto& air = env.addComponent<eng::Atmosphere>();
    air.fogColor = {0, 0, 1, 1};
    air.fogStart = 0;
    air.fogEnd = 0.5f;
    env.setActive(true);
    auto img = s.frame();
    auto [x, y] = pixelOf(*s.engine, img, {-1.5f, -3.9f, 7.25f});
    EXPECT_TRUE(colorIs(img, x, y, 0, 0, 1)) << "the cone in the atmosphere's fog";
    EXPECT_EQ(s.renderer->fogColor, (eng::Color{0, 0, 1, 1}));
}

// A glow adds its light to what lies behind it, brightest at its middle and none at its rim, stays
// behind what stands in front of it, and shines as strongly as the environment says (not at all
// by day).
TEST(RenderPixels, AGlowAddsSoftLightThatTheEnvironmentScales) {
    test::RenderedScene s("render_scene_glow.json");
    auto img = s.frame();
    auto at = [&](eng::Vec3 w) {
        auto [x, y] = pixelOf(*s.engine, img, w);
        return img.at(x, y);
    };
    const eng::Vec3 middle{0, 0, 9}, rim{-1.9f, 0, 9}, outside{-3, 0, 9}, post{1, 0.5f, 7};
    EXPECT_TRUE(test::near(at(middle), 0.2f + 0.8f, 0.2f + 0.4f, 0.2f)) << "wall + colour x strength";
    EXPECT_TRUE(test::near(at(rim), 0.2f, 0.2f, 0.2f, 0.04f)) << "it fades out before its edge";
    EXPECT_TRUE(test::near(at(outside), 0.2f, 0.2f, 0.2f));
    EXPECT_TRUE(test::near(at(post), 1, 0, 0)) << "the post in front of it hides it";

    eng::GameObject& day = s.engine->createObject("Day");
    day.setActive(false);
    day.addComponent<eng::Atmosphere>().glowStrength = 0.5f;
    day.setActive(true);
    img = s.frame();
    EXPECT_TRUE(test::near(at(middle), 0.2f + 0.4f, 0.2f + 0.2f, 0.2f)) << "half as strong";
    day.setActive(false);
    day.getComponent<eng::Atmosphere>()->glowStrength = 0;
    day.setActive(true);
    img = s.frame();
    EXPECT_TRUE(test::near(at(middle), 0.2f, 0.2f, 0.2f)) << "by day glows are not drawn";
}

// Light labels get a dark outline: on a white picture, dark pixels ring the white glyphs and there
// are none away from the label.
TEST(RenderPixels, LightLabelsHaveADarkOutline) {
    test::RenderedScene s("render_scene_ui_outline.json", 144, 256);
    auto img = s.frame();
    int inside = 0, outside = 0;
    for (int py = 0; py < img.height; ++py)
        for (int px = 0; px < img.width; ++px) {
            bool dark = luminance(img.at(px, py)) < 0.25f;
            (std::abs(py - 128) < 20 ? inside : outside) += dark;
        }
    EXPECT_GT(inside, 60);
    EXPECT_EQ(outside, 0);
}

// A smaller render scale draws the scene into fewer pixels and stretches it over the picture;
// the picture keeps its size and the UI is drawn at that size, untouched by the scale.
TEST(RenderPixels, ARenderScaleStretchesTheSceneAndLeavesTheUiSharp) {
    auto differing = [](const eng::RgbaImage& a, const eng::RgbaImage& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const eng::Color p = a.at(x, y), q = b.at(x, y);
                n += p.r != q.r || p.g != q.g || p.b != q.b;
            }
        return n;
    };
    test::RenderedScene scene("render_scene_basic.json");
    const auto full = scene.frame();
    scene.renderer->setRenderScale(0.5f);
    const auto half = scene.frame();
    ASSERT_EQ(half.width, full.width);
    ASSERT_EQ(half.height, full.height);
    EXPECT_TRUE(colorIs(half, 36, 64, 1, 0, 0)) << "the wall is where it was";
    EXPECT_TRUE(colorIs(half, 0, 0, 0, 0, 0.2f));
    EXPECT_GT(differing(full, half), 0) << "its edges are softer";
    test::RenderedScene ui("render_scene_ui.json", 144, 256);
    const auto uiFull = ui.frame();
    ui.renderer->setRenderScale(0.5f);
    EXPECT_EQ(differing(uiFull, ui.frame()), 0);
    ui.renderer->setRenderScale(0);
    EXPECT_EQ(ui.renderer->renderScale(), 0.25f) << "clamped";
}

TEST(RenderPixels, TrailTextAndParticles) {
    test::RenderedScene s("render_scene_effects.json");
    auto& runner = s.engine->find("Runner")->transform();
    for (int i = 0; i <= 40; ++i) {
        runner.setPosition({-2 + 0.1f * static_cast<float>(i), 0, 8});
        s.engine->frame(1.0 / 60);
    }
    auto img = s.renderer->readPixels();
    auto count = [&](auto pred, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width; ++x) n += pred(img.at(x, y));
        return n;
    };
    auto cyan = [](eng::Color c) { return c.g > 0.8f && c.b > 0.8f && c.r < 0.2f; };
    auto white = [](eng::Color c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; };
    auto orange = [](eng::Color c) { return c.r > 0.8f && c.g > 0.3f && c.g < 0.7f && c.b < 0.2f; };
    auto [tx, ty] = pixelOf(*s.engine, img, {0, 2.5f, 8});
    auto [px, py] = pixelOf(*s.engine, img, {0, -2.5f, 8});
    (void)tx;
    (void)px;
    EXPECT_GT(count(cyan, 60, 68), 40) << "the trail along the runner's path";
    EXPECT_GT(count(white, ty - 10, ty + 10), 10) << "the 3D text";
    EXPECT_GT(count(orange, py - 6, py + 6), 10) << "the particles";
    EXPECT_EQ(count(cyan, 0, 50) + count(cyan, 78, 128), 0);
    // A disabled trail draws nothing.
    s.engine->find("Runner")->getComponent<eng::TrailRenderer>()->setEnabled(false);
    img = s.frame();
    EXPECT_EQ(count(cyan, 0, 128), 0);
}

// Drawing on request skips the frames in between; what the picture shows (the trail's points, the
// flying particles) still moves on in them, so the drawn frame is the one an every-frame run draws.
TEST(RenderPixels, AFrameDrawnAloneEqualsTheSameFrameOfARunThatDrawsEveryFrame) {
    struct Run {
        eng::RgbaImage image;
        int64_t drawn;
    };
    auto run = [](bool onRequest) {
        test::RenderedScene s("render_scene_effects.json");
        s.renderer->setDrawOnRequest(onRequest);
        auto* sparks = s.engine->find("Sparks")->getComponent<eng::ParticleSystem>();
        sparks->startSpeed = 3;
        sparks->spreadAngle = 60;
        auto& runner = s.engine->find("Runner")->transform();
        for (int i = 0; i <= 40; ++i) {
            const float t = 0.1f * static_cast<float>(i);
            runner.setPosition({-2 + t, std::sin(t * 2), 8});
            if (i == 40) s.renderer->drawNextFrame();
            s.engine->frame(1.0 / 60);
        }
        return Run{s.renderer->readPixels(), s.renderer->framesDrawn()};
    };
    const Run every = run(false), alone = run(true);
    EXPECT_EQ(every.drawn, 41);
    EXPECT_EQ(alone.drawn, 1);
    ASSERT_EQ(alone.image.width, every.image.width);
    ASSERT_EQ(alone.image.height, every.image.height);
    int differing = 0, cyan = 0;
    for (int y = 0; y < every.image.height; ++y)
        for (int x = 0; x < every.image.width; ++x) {
            eng::Color a = alone.image.at(x, y), b = every.image.at(x, y);
            differing += a.r != b.r || a.g != b.g || a.b != b.b;
            cyan += b.g > 0.8f && b.b > 0.8f && b.r < 0.2f;
        }
    EXPECT_GT(cyan, 40) << "the trail is in the picture";
    EXPECT_EQ(differing, 0);
}

}  // namespace
