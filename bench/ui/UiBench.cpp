// Cost of the UI per frame: laying out and listing a full race UI for the renderer, and routing a
// press (hit test through every canvas element) in a scene that also holds many other objects.
// The UI is our own layer with no library beneath it but GL, so there is no plain counterpart
// here; its drawing is part of LitFrame720x1280 in the render benchmark.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

namespace {

struct FullUi {
    std::unique_ptr<eng::Engine> engine;
    eng::UiSystem* ui = nullptr;

    /// Three panels of four rows (background, name, distance), four progress bars, a joystick,
    /// a button per panel, and `others` plain scene objects (cars, scenery) beside the canvas.
    explicit FullUi(int others) {
        eng::EngineConfig cfg;
        cfg.logToStderr = false;
        engine = std::make_unique<eng::Engine>(cfg);
        eng::registerUiTypes(engine->types());
        eng::installInput(*engine, true);
        ui = &engine->subsystem<eng::UiSystem>();
        auto& canvas = engine->createObject("Canvas");
        canvas.addComponent<eng::Canvas>();
        auto rect = [](eng::GameObject& o, eng::Vec2 pos, eng::Vec2 size) {
            auto& r = o.addComponent<eng::UiRect>();
            r.anchorMin = r.anchorMax = {0, 0};
            r.pivot = {0, 0};
            r.anchoredPosition = pos;
            r.size = size;
        };
        for (int p = 0; p < 3; ++p) {
            auto& panel = engine->createObject("Panel" + std::to_string(p), &canvas.transform());
            rect(panel, {40, 200}, {640, 800});
            panel.addComponent<eng::Image>();
            for (int row = 0; row < 4; ++row) {
                auto& bg = engine->createObject("Row", &panel.transform());
                rect(bg, {20, 40.0f + row * 120}, {600, 100});
                bg.addComponent<eng::Image>();
                for (int col = 0; col < 2; ++col) {
                    auto& label = engine->createObject("Label", &bg.transform());
                    rect(label, {20.0f + col * 300, 10}, {260, 80});
                    label.addComponent<eng::Text>().text = col ? "1450" : "Runner";
                }
            }
            auto& button = engine->createObject("Button", &panel.transform());
            rect(button, {220, 600}, {200, 100});
            button.addComponent<eng::Image>();
            button.addComponent<eng::Button>();
            if (p > 0) panel.setActive(false);
        }
        for (int b = 0; b < 4; ++b) {
            auto& bar = engine->createObject("Progress", &canvas.transform());
            rect(bar, {40, 40.0f + b * 30}, {640, 20});
            bar.addComponent<eng::Image>().setFillAmount(0.25f * b);
        }
        auto& stick = engine->createObject("Stick", &canvas.transform());
        rect(stick, {0, 880}, {720, 400});
        stick.addComponent<eng::Joystick>();
        for (int i = 0; i < others; ++i) engine->createObject("Other" + std::to_string(i));
        engine->frame(0.02);
    }
};

void BM_BuildUiFrame(benchmark::State& state) {
    FullUi s(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(eng::buildUiFrame(*s.engine));
}
BENCHMARK(BM_BuildUiFrame)->Arg(0)->Arg(1000);

void BM_PressAndRelease(benchmark::State& state) {
    FullUi s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.ui->pointerDown(0, {360, 850});
        s.ui->pointerUp(0, {360, 850});
    }
}
BENCHMARK(BM_PressAndRelease)->Arg(0)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
