// The menu, social and analytics components in a scene, through the real UI controls, the
// settings store, the SDK layers and scene loading.
#include <gtest/gtest.h>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdk/SdkEventLog.h"
#include "platform/sdk/SdkModule.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/store/StoreModule.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"  // InputField.h needs Text complete
#include "platform/ui/UiTypes.h"
#include "services/HapticFeedback.h"
#include "services/ServiceTypes.h"
#include "support/TestSupport.h"

namespace {

// Each test gets a fresh engine with the menu scene loaded. The order in SetUp matters: the
// component types are registered, and the settings store and SDKs installed, so that they are in
// place when the scene is built. Tests then move time on themselves through frame() or advance().
class StartupServices : public ::testing::Test {
protected:
    void SetUp() override {
        // The vibrator flag is static and outlives the engine, so it is cleared here and again in
        // TearDown. Otherwise a value left by an earlier test could pass for the menu's own work.
        game::HapticFeedback::SetVibrationOn(false);
        engine = test::makeEngine();
        eng::registerUiTypes(engine->types());
        game::registerServiceTypes(engine->types());
        store = &eng::installSettingsStore(*engine);
        eng::installSdks(*engine);
        // Index 0 is the menu. The race scene's name is the text "2", which currentName() gives
        // after the load; it is not an index.
        engine->scenes().setBuildList({{"menu", "services_menu.json"}, {"2", "services_race.json"}});
        ASSERT_TRUE(engine->scenes().loadNowIndex(0));
    }
    void TearDown() override { game::HapticFeedback::SetVibrationOn(false); }

    // Throws instead of returning null, so a missing object or component fails the test with the
    // object's name. Look the component up again after a scene load, as its object may be gone.
    template <class T>
    T& component(const char* object) {
        eng::GameObject* o = engine->find(object);
        if (!o || !o->getComponent<T>()) throw std::runtime_error(std::string("no such component on ") + object);
        return *o->getComponent<T>();
    }
    size_t events(const char* sdk, const char* name) {
        return engine->subsystem<eng::SocialSdk>().events().events(sdk, name).size();
    }

    std::unique_ptr<eng::Engine> engine;
    eng::SettingsStore* store = nullptr;
};

TEST_F(StartupServices, MenuSwitchesHapticsOnAtItsStart) {
    EXPECT_FALSE(game::HapticFeedback::vibrator);
    engine->frame(0.02);
    EXPECT_TRUE(game::HapticFeedback::vibrator);
}

TEST_F(StartupServices, NameFieldStoresTheTypedNameWhenItLosesFocus) {
    // A plain name, one with a non-ASCII letter and a space, and an empty one. The store goes back
    // to "earlier" in each round, so the final value must come from that round's field.
    for (const std::string name : {"Ada", "Zoë 2", ""}) {
        SCOPED_TRACE(name);
        store->setString("PlayerName", "earlier");
        auto& field = component<eng::InputField>("NameField");
        field.text.clear();
        field.focus();
        field.type(name);
        EXPECT_EQ(store->getString("PlayerName"), "earlier");
        field.unfocus();
        // has() and the default "absent" tell a stored empty name from a missing key.
        EXPECT_TRUE(store->has("PlayerName"));
        EXPECT_EQ(store->getString("PlayerName", "absent"), name);
    }
}

TEST_F(StartupServices, StartButtonLoadsTheRaceSceneByName) {
    engine->frame(0.02);
    component<eng::Button>("StartButton").click();
    EXPECT_EQ(engine->scenes().currentName(), "menu") << "the load happens at the end of the frame";
    engine->frame(0.02);
    EXPECT_EQ(engine->scenes().currentName(), "2");
    EXPECT_NE(engine->find("RaceStandIn"), nullptr);
    EXPECT_EQ(engine->find("Menu"), nullptr);
}

TEST_F(StartupServices, SdksStartOnceAndTheSocialObjectOutlivesTheMenu) {
    test::advance(*engine, 0.1);
    EXPECT_TRUE(engine->subsystem<eng::SocialSdk>().isInitialized());
    component<eng::Button>("StartButton").click();
    test::advance(*engine, 0.1);
    ASSERT_EQ(engine->scenes().currentName(), "2");
    EXPECT_NE(engine->find("Social"), nullptr);
    EXPECT_EQ(engine->find("Analytics"), nullptr);
    // Counted after both scenes have run, so a second start in the race scene would show as 2.
    EXPECT_EQ(events("social", "initialise"), 1u);
    EXPECT_EQ(events("analytics", "initialise"), 1u);
}

TEST_F(StartupServices, ActivationIsReportedOnEachResumeOnceTheSdkIsInitialised) {
    engine->frame(0.02);  // the plug-in starts the SDK; it finishes next frame
    engine->setPaused(true);
    engine->setPaused(false);
    EXPECT_EQ(events("social", "activateApp"), 0u) << "back before the SDK finished";
    engine->frame(0.02);
    ASSERT_TRUE(engine->subsystem<eng::SocialSdk>().isInitialized());
    engine->setPaused(true);
    EXPECT_EQ(events("social", "activateApp"), 0u) << "nothing on pausing";
    engine->setPaused(false);
    EXPECT_EQ(events("social", "activateApp"), 1u);

    // The plug-in lives on in the race scene and keeps reporting.
    component<eng::Button>("StartButton").click();
    engine->frame(0.02);
    ASSERT_EQ(engine->scenes().currentName(), "2");
    engine->setPaused(true);
    engine->setPaused(false);
    // One resume in the menu and one in the race scene make 2; a duplicate report would push the
    // count higher.
    EXPECT_EQ(events("social", "activateApp"), 2u);
}

}  // namespace
