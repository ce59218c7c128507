/*
 * Sets up an engine with an offscreen renderer for a test, loads a scene and hands back rendered
 * pixels. UI and render types are registered before the scene is loaded, and the resolution is set
 * before the first frame. Calling frame() then steps the engine and returns the picture, which
 * colorIs() checks one pixel at a time through near().
 */
#pragma once
// A fresh engine with the renderer drawing offscreen into a small picture without multisampling,
// the scene at the picture's own size, so that tests can read exact pixels of fixture scenes.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiTypes.h"
#include "support/TestSupport.h"

namespace test {

struct RenderedScene {
    std::unique_ptr<eng::Engine> engine = makeEngine();
    eng::Renderer* renderer = nullptr;

    explicit RenderedScene(const std::string& scene, int width = 72, int height = 128, bool noRender = false) {
        eng::registerUiTypes(engine->types());
        eng::registerRenderTypes(engine->types());
        renderer = &eng::installRenderer(*engine, true, noRender);
        renderer->setResolution(width, height);
        renderer->setSamples(0);
        renderer->setRenderScale(1);
        // An empty name skips loading. Load errors become separate non-fatal failures, so the
        // constructor still finishes and the test goes on.
        if (!scene.empty()) {
            bool ok = engine->scenes().loadNow(scene);
            for (const auto& e : engine->scenes().lastErrors()) ADD_FAILURE() << e;
            EXPECT_TRUE(ok) << scene;
        }
    }
    // With n of 0 this reads the picture without stepping the engine.
    eng::RgbaImage frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine->frame(1.0 / 60);
        return renderer->readPixels();
    }
};

// Alpha is not compared.
inline bool near(const eng::Color& c, float r, float g, float b, float tolerance = 0.03f) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

inline testing::AssertionResult colorIs(const eng::RgbaImage& img, int x, int y, float r, float g, float b,
                                        float tol = 0.03f) {
    eng::Color c = img.at(x, y);
    if (near(c, r, g, b, tol)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << c.r << ", " << c.g << ", " << c.b
                                       << "), expected (" << r << ", " << g << ", " << b << ")";
}

}  // namespace test
