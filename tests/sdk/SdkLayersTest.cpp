// The desktop social and analytics SDK layers: completion a frame later, the settings they read,
// their callbacks, and the event log they keep under the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/SdkEventLog.h"
#include "platform/sdk/SdkModule.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/store/StoreModule.h"
#include "support/TestSupport.h"

namespace {

using nlohmann::json;

// Gives each test its own engine, settings store and temporary data folder, with both SDKs
// installed. Some tests call TearDown and SetUp themselves to start afresh for each case, so the
// pair must be repeatable within one test.
class SdkLayers : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = test::makeTempDir("race-sdk");
        eng::EngineConfig cfg;
        cfg.contentDir = test::fixturesDir();
        cfg.dataDir = dataDir;
        cfg.logToStderr = false;
        engine = std::make_unique<eng::Engine>(cfg);
        engine->log().setStderr(false);
        store = &eng::installSettingsStore(*engine);
        eng::installSdks(*engine);
        social = &engine->subsystem<eng::SocialSdk>();
        analytics = &engine->subsystem<eng::AnalyticsSdk>();
        // Created last, so the counts cover only what the test itself logs and not the
        // installation.
        capture = std::make_unique<eng::LogCapture>(engine->log());
    }
    // The order matters: the capture is attached to the engine's log and goes first, then the
    // engine that writes into the folder, and the folder last.
    void TearDown() override {
        capture.reset();
        engine.reset();
        std::filesystem::remove_all(dataDir);
    }
    std::string eventFile() const { return (std::filesystem::path(dataDir) / "sdk-events.jsonl").string(); }
    // Returns the raw text rather than parsed events, so a search finds a leaked value in whatever
    // field it sits. A file that cannot be opened reads as empty text.
    static std::string readAll(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Hands the settings to the subsystems the way a scene load would, without needing a scene
    // file for each case.
    void sceneSettings(const json& settings) {
        for (const auto& s : engine->subsystems()) s->onSceneLoaded(*engine, settings);
    }

    std::string dataDir;
    std::unique_ptr<eng::Engine> engine;
    // These three pointers are borrowed from the engine and dangle once it is reset; SetUp points
    // them at the new one.
    eng::SettingsStore* store = nullptr;
    eng::SocialSdk* social = nullptr;
    eng::AnalyticsSdk* analytics = nullptr;
    std::unique_ptr<eng::LogCapture> capture;
};

TEST_F(SdkLayers, SocialInitialisationEndsOneFrameLaterFromTheSettings) {
    struct Case {
        const char* what;
        json scene;          // the scene's settings
        const char* stored;  // "SocialAppId" in the settings store, or nullptr
        bool ok;
        const char* appId;
    };
    const Case cases[] = {
        {"content default",
         {{"sdk", {{"SocialAppId", "from-scene"}, {"SocialClientToken", "tok-SECRET"}}}},
         nullptr,
         true,
         "from-scene"},
        {"the store overrides the content",
         {{"sdk", {{"SocialAppId", "from-scene"}}}},
         "from-store",
         true,
         "from-store"},
        {"store only", json(), "from-store", true, "from-store"},
        {"nothing configured", json(), nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once. A fresh engine is needed per case because a
        // second init is ignored, and a fresh folder so that the event file holds one event.
        TearDown();
        SetUp();
        sceneSettings(c.scene);
        if (c.stored) store->setString("SocialAppId", c.stored);

        int completed = 0;
        social->init([&] { ++completed; }, [](bool) {});
        EXPECT_EQ(completed, 0) << "never inside the call";
        EXPECT_FALSE(social->isInitialized());
        engine->frame(0.02);
        // Completion is reported even when nothing is configured: the callback only says that the
        // attempt has ended, and isInitialized tells how.
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(social->isInitialized(), c.ok);
        engine->frame(0.02);
        // A further frame must not call it again.
        EXPECT_EQ(completed, 1);

        const auto events = eng::SdkEventLog::readFile(eventFile());
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["sdk"], "social");
        EXPECT_EQ(events[0]["event"], "initialise");
        EXPECT_EQ(events[0]["ok"], c.ok);
        // With no id from either source, the event still carries the field, as an empty string.
        EXPECT_EQ(events[0]["appId"], c.appId);
        EXPECT_EQ(capture->count(c.ok ? "Social SDK: initialised" : "Social SDK: not initialised"), 1);
        // The client token is a secret: neither the event log nor the game log holds it.
        EXPECT_EQ(readAll(eventFile()).find("SECRET"), std::string::npos);
        EXPECT_EQ(capture->count("SECRET"), 0);
    }
}

// Five activations are made: two before init, one while it is pending and two after it. Only the
// last two are recorded, and the warning is logged once however many come too early.
TEST_F(SdkLayers, ActivationIsRecordedOnlyOnceInitialised) {
    social->activateApp();
    social->activateApp();
    EXPECT_EQ(capture->count("app activation before initialisation"), 1);
    store->setString("SocialAppId", "app");
    // Empty callbacks are allowed, and the frame below must get past them.
    social->init({}, {});
    social->activateApp();  // still pending
    engine->frame(0.02);
    social->activateApp();
    social->activateApp();
    EXPECT_EQ(social->events().events("social", "activateApp").size(), 2u);
    // One initialise event plus two activations.
    EXPECT_EQ(eng::SdkEventLog::readFile(eventFile()).size(), 3u);
    EXPECT_EQ(capture->count("app activation before initialisation"), 1);
}

// No app id is set, so the initialisation itself fails, yet the hide callback still works. The
// value is inverted: an open dialog means the game is not shown, so showDialog(true) gives false.
TEST_F(SdkLayers, HideCallbackHearsOfTheSdkDialogAFrameLater) {
    std::vector<bool> shown;
    social->init({}, [&](bool isGameShown) { shown.push_back(isGameShown); });
    social->showDialog(true);
    EXPECT_TRUE(shown.empty());
    engine->frame(0.02);
    social->showDialog(false);
    engine->frame(0.02);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

// The exception is thrown inside the frame, when the completion runs. It must end up in the log,
// leave the SDK initialised and not escape from frame().
TEST_F(SdkLayers, SecondInitIsIgnoredAndAFailingCallbackIsContained) {
    store->setString("SocialAppId", "app");
    int second = 0;
    social->init([] { throw std::runtime_error("callback broke"); }, {});
    social->init([&] { ++second; }, {});
    EXPECT_EQ(capture->count("init called again"), 1);
    engine->frame(0.02);
    EXPECT_TRUE(social->isInitialized());
    // The second callback is dropped, not queued behind the first.
    EXPECT_EQ(second, 0);
    EXPECT_EQ(capture->count("callback broke"), 1);
    engine->frame(0.02);
    EXPECT_EQ(social->events().events("social", "initialise").size(), 1u);
}

TEST_F(SdkLayers, AnalyticsInitialisationEndsOneFrameLater) {
    struct Case {
        const char* key;
        bool ok;
    };
    for (const Case& c : {Case{"k-SECRET", true}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.ok);
        TearDown();
        SetUp();
        // Without a key no settings are sent at all, which covers a scene that has no "sdk" block.
        if (c.key) sceneSettings({{"sdk", {{"AnalyticsKey", c.key}}}});
        analytics->initialize();
        EXPECT_FALSE(analytics->isInitialized());
        // Nothing is recorded at the call itself; the event is written when the initialisation
        // ends, one frame later.
        EXPECT_TRUE(analytics->events().events().empty());
        engine->frame(0.02);
        EXPECT_EQ(analytics->isInitialized(), c.ok);
        // The repeat comes after the first attempt has ended. It is refused even if that attempt
        // failed, so the file keeps a single event.
        analytics->initialize();
        engine->frame(0.02);
        const auto events = eng::SdkEventLog::readFile(eventFile());
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["sdk"], "analytics");
        EXPECT_EQ(events[0]["ok"], c.ok);
        EXPECT_EQ(capture->count("initialise called again"), 1);
        EXPECT_EQ(readAll(eventFile()).find("SECRET"), std::string::npos);
        EXPECT_EQ(capture->count("SECRET"), 0);
    }
}

// Builds a second engine beside the fixture's, with no data folder and without installing a
// settings store. The log's path is then empty, but its events can still be queried.
TEST_F(SdkLayers, WithoutADataFolderEventsStayInMemory) {
    eng::EngineConfig cfg;
    cfg.logToStderr = false;
    eng::Engine bare(cfg);
    bare.log().setStderr(false);
    eng::installSdks(bare);
    auto& a = bare.subsystem<eng::AnalyticsSdk>();
    a.initialize();
    bare.frame(0.02);
    EXPECT_TRUE(a.events().path().empty());
    EXPECT_EQ(a.events().events("analytics", "initialise").size(), 1u);
}

}  // namespace
