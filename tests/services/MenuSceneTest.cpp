// The game's menu scene as a player meets it: tap the name field, type, tap elsewhere, tap PLAY.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioModule.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/RenderModule.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdk/SdkEventLog.h"
#include "platform/sdk/SdkModule.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/store/StoreModule.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTypes.h"
#include "services/DriftAcross.h"
#include "services/HapticFeedback.h"
#include "services/ServiceTypes.h"
#include "support/TestSupport.h"

namespace {

// Each test gets its own engine with the scene at build index 0 loaded and stepped once. Input is
// injected and audio is silent, so a test drives the scene just by tapping and running frames.
class MenuScene : public ::testing::Test {
protected:
    // Screen points of the controls (headless, the screen is the 720 x 1280 reference canvas).
    static constexpr eng::Vec2 kNameField{360, 600};
    static constexpr eng::Vec2 kPlay{360, 760};
    static constexpr eng::Vec2 kRoad{360, 1000};

    void SetUp() override {
        // The setting is reached through the class and not through the engine, so it would outlive
        // one test and colour the next. Clearing it here also means that the vibrator the first
        // test finds was started by the scene.
        game::HapticFeedback::SetVibrationOn(false);
        engine = test::makeEngine(test::contentDir());
        // The component types and the subsystems go in before the scene is loaded, since the load
        // builds its objects from them.
        eng::registerUiTypes(engine->types());
        eng::registerRenderTypes(engine->types());
        game::registerServiceTypes(engine->types());
        eng::registerAudioTypes(engine->types());
        store = &eng::installSettingsStore(*engine);
        input = &eng::installInput(*engine, true);
        eng::installSdks(*engine);
        eng::installAudio(*engine, eng::AudioOutput::Silent);
        engine->scenes().loadBuildList();
        // A fatal failure here makes gtest skip the test body, so no test runs against a
        // half-loaded scene.
        ASSERT_TRUE(engine->scenes().loadNowIndex(0)) << joinedErrors();
        engine->frame(0.02);
    }
    void TearDown() override { game::HapticFeedback::SetVibrationOn(false); }

    std::string joinedErrors() const {
        std::string out;
        for (const auto& l : engine->scenes().lastErrors()) out += l + "\n";
        return out;
    }
    // The click is only queued by the injection; the frame after it lets the scene act on it
    // before the caller goes on.
    void tap(eng::Vec2 at) {
        input->injectClick(at);
        engine->frame(0.02);
    }

    std::unique_ptr<eng::Engine> engine;
    eng::SettingsStore* store = nullptr;
    eng::Input* input = nullptr;
};

TEST_F(MenuScene, IsBuildIndexZeroAndStartsHapticsAndBothSdks) {
    EXPECT_EQ(engine->scenes().currentName(), "menu");
    EXPECT_EQ(engine->scenes().currentIndex(), 0);
    EXPECT_TRUE(game::HapticFeedback::vibrator);
    // A further frame must not start the SDKs again: the counts below stay at exactly one.
    engine->frame(0.02);
    auto& events = engine->subsystem<eng::SocialSdk>().events();
    EXPECT_EQ(events.events("social", "initialise").size(), 1u);
    EXPECT_EQ(events.events("analytics", "initialise").size(), 1u);
    EXPECT_TRUE(engine->subsystem<eng::SocialSdk>().isInitialized()) << "the scene carries the default ids";
}

TEST_F(MenuScene, TypedNameIsStoredWhenTheFieldLosesFocus) {
    for (const std::string name : {"Mia", ""}) {
        SCOPED_TRACE(name);
        // A known older value shows that typing alone writes nothing, and that the later tap does.
        store->setString("PlayerName", "earlier");
        tap(kNameField);
        input->injectText(name);
        engine->frame(0.02);
        EXPECT_EQ(store->getString("PlayerName"), "earlier");
        tap(kRoad);
        // The default differs from both names, so an empty name that was stored is told from a key
        // that is missing.
        EXPECT_EQ(store->getString("PlayerName", "absent"), name);
        // Clear the field for the next round.
        tap(kNameField);
        // One Backspace for each byte typed: three for "Mia", none for the empty name.
        for (size_t i = 0; i < name.size(); ++i) input->injectKeyDown(eng::Key::Backspace);
        engine->frame(0.02);
        tap(kRoad);
    }
}

TEST_F(MenuScene, PlayLoadsTheSceneNamedTwo) {
    // Point "2" at a scene that loads whatever state the race content is in.
    auto list = engine->scenes().buildList();
    for (auto& entry : list)
        if (entry.name == "2") entry.path = list[0].path;
    // The loop changed a copy of the list, so it has to be handed back to take effect.
    engine->scenes().setBuildList(list);
    tap(kPlay);
    EXPECT_EQ(engine->scenes().currentName(), "2");
    EXPECT_NE(engine->find("SocialSdk"), nullptr) << "the social object is kept alive";
}

}  // namespace

TEST_F(MenuScene, ItsCarsDriveAlongTheRoadAndComeBackInAtTheOtherSide) {
    std::vector<game::DriftAcross*> cars;
    for (eng::Component* c : engine->components())
        if (auto* d = dynamic_cast<game::DriftAcross*>(c)) cars.push_back(d);
    ASSERT_EQ(cars.size(), 3u);
    for (game::DriftAcross* car : cars) {
        auto& rect = car->gameObject().requireComponent<eng::UiRect>();
        // Read afresh for each car, because the frames run for the earlier cars have moved this
        // one too.
        const float x = rect.anchoredPosition.x;
        engine->runFrames(50, 0.02);  // one second
        EXPECT_NEAR(rect.anchoredPosition.x, x + car->speed, 1e-2f);
        // One unit short of the end, the next step of speed * 0.02 must be longer than 1 to cross
        // it. At speed 100 the step is 2, so the car passes toX by 1 and has to come in at fromX +
        // 1, not at fromX.
        rect.anchoredPosition.x = car->toX - 1;
        engine->frame(0.02);
        EXPECT_NEAR(rect.anchoredPosition.x, car->fromX - 1 + car->speed * 0.02f, 1e-3f) << "back in, keeping its step";
    }
}
