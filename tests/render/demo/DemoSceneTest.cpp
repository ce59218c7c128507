// The demo scene as the program runs it headless: every part of it answers a player.
#include <gtest/gtest.h>

#include "app/DemoDriver.h"
#include "app/Options.h"
#include "app/Registration.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"
#include "support/TestSupport.h"

namespace {

struct Demo {
    std::unique_ptr<eng::Engine> engine = test::makeEngine(test::contentDir());
    // Declared after the engine whose log it captures, so it is destroyed before that engine.
    eng::LogCapture log{engine->log()};
    eng::UiSystem* ui = nullptr;

    explicit Demo(bool noRender) {
        app::Options o;
        o.headless = true;
        o.noRender = noRender;
        // Types go in before the subsystems and the scene. The renderer and the UI system can be
        // fetched once installSubsystems has run.
        app::registerAllTypes(engine->types());
        app::registerAppTypes(engine->types());
        app::installSubsystems(*engine, o);
        engine->subsystem<eng::Renderer>().setResolution(90, 160);
        engine->scenes().loadBuildList();
        EXPECT_TRUE(engine->scenes().loadNow("demo"));
        ui = &engine->subsystem<eng::UiSystem>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(1.0 / 60);
    }
    // Throws instead of returning null, so a missing object fails the test with its name in the
    // message.
    eng::GameObject& find(const char* name) {
        eng::GameObject* o = engine->find(name);
        if (!o) throw std::runtime_error(std::string("no object ") + name);
        return *o;
    }
    // Press and release at the same spot with no frame in between; what needs a tick to show has
    // to be followed by frames().
    void tap(const char* name) {
        eng::Vec2 c = ui->screenCenter(find(name));
        ui->pointerDown(0, c);
        ui->pointerUp(0, c);
    }
};

TEST(DemoScene, JoystickButtonsFieldAndBarAnswerThePlayer) {
    for (bool noRender : {false, true}) {
        SCOPED_TRACE(noRender ? "no render" : "drawn");
        Demo d(noRender);
        d.frames(30);
        auto& hero = d.find("Hero").transform();
        // The stick pushed right walks the hero right.
        eng::Vec2 c = d.ui->screenCenter(d.find("Joystick"));
        // The pointer stays down through the 20 frames, as releasing it would let go of the stick.
        // Those frames last a third of a second, so the hero has to cover more than 0.5 units in
        // that time.
        d.ui->pointerDown(0, c);
        d.ui->pointerMove(0, c + eng::Vec2(120, 0));
        const float x0 = hero.position().x;
        d.frames(20);
        EXPECT_GT(hero.position().x, x0 + 0.5f);
        d.ui->pointerUp(0, c + eng::Vec2(120, 0));
        // The confetti button bursts the hero's confetti.
        auto* burst = d.find("Burst").getComponent<eng::ParticleSystem>();
        // Empty before the tap, so the particles counted afterwards come from the button.
        EXPECT_TRUE(burst->particles().empty());
        d.tap("Confetti");
        d.frames(1);
        EXPECT_GE(burst->particles().size(), 80u);
        // The clear button empties the trail.
        auto* trail = d.find("Trail").getComponent<eng::TrailRenderer>();
        // The trail needs points here, or the check after the tap would prove nothing.
        EXPECT_FALSE(trail->points().empty());
        d.tap("Clear Trail");
        // No frame runs before this check, so the trail has to be emptied within the tap itself.
        EXPECT_TRUE(trail->points().empty());
        // The name typed into the field goes over the hero's head when the field lets go.
        d.tap("Name field");
        // The tap before this gives the field the input; submit() ends the editing, and the frame
        // after it lets the name reach the text mesh.
        d.ui->textInput("Ada");
        d.ui->submit();
        d.frames(1);
        EXPECT_EQ(d.find("Name").getComponent<eng::TextMesh>()->text, "Ada");
        // The bar keeps filling.
        auto* fill = d.find("Fill").getComponent<eng::Image>();
        float f0 = fill->fillAmount();
        d.frames(30);
        EXPECT_GT(fill->fillAmount(), f0);
        // The capture began before the subsystems were installed, so errors logged during setup
        // and loading count too. Levels below Error pass.
        for (const auto& line : d.log.lines()) EXPECT_LT(line.level, eng::LogLevel::Error) << line.text;
        if (!noRender) {
            // The width is the 90 set in the constructor; the picture is read back only in the
            // drawn run.
            EXPECT_EQ(d.engine->subsystem<eng::Renderer>().readPixels().width, 90);
        }
    }
}

}  // namespace
