// LitFrame720x1280/engine: ms per offscreen 720 x 1280 frame of the demo scene with 300 more lit
// objects (Mesa's software renderer here). LitFrame720x1280/plain_gl: the same meshes, poses,
// colours, camera and light drawn with plain GL (PlainGlScene), one draw call per mesh part. Our
// side does more on purpose: the shadow map pass, textures, fog and gloss, the projector and
// particle passes and the UI canvas; it culls and batches to pay for them.
// RENDER_BENCH_SHOTS=folder saves each side's last picture there as a PNG.
//
// RaceFrame720x1280: ms to draw one frame of the game's race scene, 4 s into an autopilot race
// (runners, cars, trails and the HUD in view), the same frame again and again as a headless
// screenshot draws it, at the default render scale and at full scale, and at night (level 16: the
// lamps' and headlights' pools of light) at the default scale. Time is wall time; CPU is the whole process's,
// the renderer's threads included, which a loaded machine disturbs less. The GL renderer's name is in the context
// lines; with Mesa's llvmpipe, LP_NUM_THREADS sets its threads. No plain counterpart.
//
// DemoFrameNoRender: µs per frame of the demo scene through the program's subsystems with drawing
// off; it is the engine's own frame and has no plain counterpart.
#include <GLES3/gl3.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "PlainGlScene.h"
#include "app/DemoDriver.h"
#include "app/Options.h"
#include "app/RaceSession.h"
#include "app/Registration.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Renderer.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "support/BenchGame.h"

namespace {

std::unique_ptr<eng::Engine> demoEngine(bool noRender) {
    eng::EngineConfig cfg;
    cfg.contentDir = RACE_DEFAULT_CONTENT_DIR;
    cfg.logToStderr = false;
    auto e = std::make_unique<eng::Engine>(cfg);
    app::Options o;
    o.headless = true;
    o.noRender = noRender;
    app::registerAllTypes(e->types());
    app::registerAppTypes(e->types());
    app::installSubsystems(*e, o);
    e->scenes().loadBuildList();
    if (!e->scenes().loadNow("demo")) throw std::runtime_error("the demo scene does not load");
    return e;
}

// The demo scene and 300 props of four meshes and five materials in front of its camera.
std::unique_ptr<eng::Engine> busyScene(bool noRender) {
    auto e = demoEngine(noRender);
    const char* meshes[] = {"box", "sphere", "capsule", "cylinder"};
    const char* mats[] = {"materials/demo_car_red.json", "materials/demo_car_blue.json",
                          "materials/demo_car_yellow.json", "materials/demo_leaves.json", "materials/demo_curb.json"};
    for (int i = 0; i < 300; ++i) {
        auto& o = e->createObject("Prop");
        o.transform().setPosition({static_cast<float>(i % 15) * 0.5f - 3.5f, 0.3f + static_cast<float>(i % 3) * 0.4f,
                                   static_cast<float>(i / 15) * 0.9f - 2});
        o.transform().setLocalScale(eng::Vec3(0.35f));
        auto& mr = o.addComponent<eng::MeshRenderer>();
        mr.mesh = e->assets().load<eng::Mesh>(meshes[i % 4]);
        mr.setSharedMaterials({e->assets().load<eng::Material>(mats[i % 5])});
    }
    e->frame(1.0 / 60);
    return e;
}

void saveShot(const eng::RgbaImage& img, const std::string& name) {
    const char* dir = std::getenv("RENDER_BENCH_SHOTS");
    if (dir && *dir) img.savePng(std::string(dir) + "/" + name + ".png");
}

void engineLitFrame(benchmark::State& state) {
    auto e = busyScene(false);
    auto& renderer = e->subsystem<eng::Renderer>();
    renderer.setSamples(static_cast<int>(state.range(0)));
    renderer.setRenderScale(1);  // every pixel, as the plain side draws them
    e->frame(1.0 / 60);
    for (auto _ : state) {
        e->frame(1.0 / 60);
        glFinish();
    }
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.counters["meshes"] = renderer.stats().meshesDrawn;
    saveShot(renderer.readPixels(), "engine_msaa" + std::to_string(state.range(0)));
}
BENCHMARK(engineLitFrame)
    ->Name("LitFrame720x1280/engine")
    ->ArgName("msaa")
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

void plainLitFrame(benchmark::State& state) {
    auto e = busyScene(true);
    bench::PlainGlScene plain(eng::Renderer::kDefaultWidth, eng::Renderer::kDefaultHeight,
                              static_cast<int>(state.range(0)));
    plain.capture(*e);
    plain.draw();
    for (auto _ : state) {
        plain.draw();
        glFinish();
    }
    state.counters["drawCalls"] = plain.drawCalls();
    saveShot(plain.readPixels(), "plain_gl_msaa" + std::to_string(state.range(0)));
}
BENCHMARK(plainLitFrame)
    ->Name("LitFrame720x1280/plain_gl")
    ->ArgName("msaa")
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

void RaceFrame(benchmark::State& state) {
    bench::BenchGame g("render-bench", true);
    if (const int level = static_cast<int>(state.range(1)); level != 0) {
        // The level's environment and round, as the stored progress gives them.
        auto& store = g.engine->subsystem<eng::SettingsStore>();
        store.setInt("PlayerLevel", level);
        store.setInt("Environnumber", level / 4 % 5);
        store.setInt("Roundnumber", level % 4);
        if (!g.engine->scenes().loadNow("2")) std::abort();
    }
    auto& renderer = g.engine->subsystem<eng::Renderer>();
    renderer.setDrawOnRequest(true);
    renderer.setRenderScale(static_cast<float>(state.range(0)) / 100);
    app::RaceSession session(*g.engine, g.options, nullptr);
    // 4 s of race after the countdown.
    for (int i = 0; i < 100000 && g.engine->time().time() < 4.0; ++i) session.step(1.0 / 60);
    static const bool named = [] {
        const auto* gl = glGetString(GL_RENDERER);
        benchmark::AddCustomContext("gl_renderer", gl ? reinterpret_cast<const char*>(gl) : "?");
        const char* threads = std::getenv("LP_NUM_THREADS");
        benchmark::AddCustomContext("LP_NUM_THREADS", threads ? threads : "unset");
        return true;
    }();
    (void)named;
    auto draw = [&] {
        renderer.drawNextFrame();
        renderer.onRender(*g.engine);
        glFinish();
    };
    draw();
    for (auto _ : state) draw();
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.counters["meshes"] = renderer.stats().meshesDrawn;
    saveShot(renderer.readPixels(),
             "race_scale" + std::to_string(state.range(0)) + "_level" + std::to_string(state.range(1)));
}
BENCHMARK(RaceFrame)
    ->Name("RaceFrame720x1280")
    ->ArgNames({"scalePercent", "level"})
    ->Args({static_cast<int>(eng::Renderer::kDefaultRenderScale * 100), 0})
    ->Args({100, 0})
    ->Args({static_cast<int>(eng::Renderer::kDefaultRenderScale * 100), 16})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(2);

void DemoFrameNoRender(benchmark::State& state) {
    auto e = demoEngine(true);
    for (auto _ : state) e->frame(1.0 / 60);
}
BENCHMARK(DemoFrameNoRender)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
