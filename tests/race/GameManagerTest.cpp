#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <set>

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/StoreModule.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTypes.h"
#include "race/GameManager.h"
#include "race/RaceTypes.h"
#include "support/TestSupport.h"

using game::GameManager;

namespace {

struct Race : ::testing::Test {
    std::string dataDir = test::makeTempDir("race");
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::LogCapture> log;

    Race() { start(); }
    ~Race() override {
        log.reset();
        engine.reset();
        std::filesystem::remove_all(dataDir);
    }
    // A fresh engine on the same data folder: a new run of the program.
    void start() {
        log.reset();
        engine.reset();
        eng::EngineConfig cfg;
        cfg.contentDir = test::fixturesDir();
        cfg.dataDir = dataDir;
        cfg.logToStderr = false;
        engine = std::make_unique<eng::Engine>(cfg);
        eng::registerUiTypes(engine->types());
        game::registerRaceTypes(engine->types());
        eng::installSettingsStore(*engine);
        engine->scenes().setBuildList({{"menu", "core_next.json"}, {"2", "race_controller.json"}});
        log = std::make_unique<eng::LogCapture>(engine->log());
    }
    eng::SettingsStore& store() { return engine->subsystem<eng::SettingsStore>(); }
    void storeProgress(int level, int environment, int round) {
        store().setInt("PlayerLevel", level);
        store().setInt("Environnumber", environment);
        store().setInt("Roundnumber", round);
    }
    GameManager& load() {
        EXPECT_TRUE(engine->scenes().loadNowIndex(1));
        return gm();
    }
    GameManager& gm() { return engine->find("GameManager")->requireComponent<GameManager>(); }
    std::string label(const char* name) { return engine->find(name)->requireComponent<eng::Text>().text; }
    std::string labels() { return label("LevelLabel") + "|" + label("CurrentLabel") + "|" + label("NextLabel"); }
    // "1000": which of environment e's four obstacle sets are active.
    std::string obstacles(int e) {
        std::string s;
        for (const auto& o : engine->objects())
            if (o->name().rfind("Obstacles" + std::to_string(e), 0) == 0) s += o->activeSelf() ? '1' : '0';
        return s;
    }
    std::string progress() {
        return std::to_string(store().getInt("PlayerLevel", -99)) + " " +
               std::to_string(store().getInt("Environnumber", -99)) + " " +
               std::to_string(store().getInt("Roundnumber", -99));
    }
    // Presses a result panel's button: the call goes by name, as the content binds it.
    void press(const char* method) {
        int loads = engine->scenes().loadCount();
        gm().gameObject().sendMessage(method);
        engine->frame(0.02);
        EXPECT_EQ(engine->scenes().loadCount(), loads + 1);
        EXPECT_EQ(engine->scenes().currentIndex(), 1);
    }
};

}  // namespace

TEST_F(Race, EmptyStoreStartsAtLevelZero) {
    auto& g = load();
    EXPECT_EQ(GameManager::_instance.tryGet(), &g);
    EXPECT_EQ(labels(), "Level 0|0|1");
    EXPECT_EQ(log->texts(eng::LogLevel::Info), (std::vector<std::string>{"envir\t0\t0"}));
    EXPECT_EQ(obstacles(0), "1000");
    EXPECT_EQ(obstacles(1), "1111");  // other environments' sets are left as loaded
    EXPECT_FALSE(store().has("PlayerLevel"));
}

TEST_F(Race, TwentyCompletedLevelsVisitEveryEnvironmentAndRoundOnce) {
    load();
    std::set<std::pair<int, int>> seen;
    for (int n = 0; n < 20; ++n) {
        SCOPED_TRACE(n);
        auto& g = gm();
        ASSERT_EQ(g.PlayerLevel, n);
        ASSERT_EQ(g.environmentNumber(), (n / 4) % 5);
        ASSERT_EQ(g.roundNumber(), n % 4);
        std::string expected = "0000";
        expected[static_cast<size_t>(n % 4)] = '1';
        EXPECT_EQ(obstacles(g.environmentNumber()), expected);
        seen.insert({g.environmentNumber(), g.roundNumber()});
        press("LevelCompleted");
        if (n == 0) {
            EXPECT_FALSE(store().has("Environnumber"));  // not written until the round wraps
        }
    }
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(progress(), "20 0 0");
    EXPECT_EQ(gm().environmentNumber(), 0);
    EXPECT_EQ(labels(), "Level 20|20|21");

    start();  // and a new run of the program goes on from there
    load();
    EXPECT_EQ(labels(), "Level 20|20|21");
}

TEST_F(Race, StoredProgressDecidesTheStartAndTheNextLevel) {
    const struct {
        int level, environment, round;
        const char* labels;
        const char* sets;  // the stored environment's obstacle sets after creation
        const char* next;  // level, environment, round stored by a completed level
    } rows[] = {
        {6, 1, 2, "Level 6|6|7", "0010", "7 1 3"},
        {6, 1, 3, "Level 6|6|7", "0001", "7 2 0"},
        {39, 4, 3, "Level 39|39|40", "0001", "40 0 0"},
        {3, 7, 3, "Level 3|3|4", "", "4 0 0"},  // no set switched anywhere
        {2, 2, 5, "Level 2|2|3", "0000", "3 3 0"},
        {-1, 0, 0, "Level -1|-1|0", "1000", "0 0 1"},
        {INT_MAX, 0, 1, "Level 2147483647|2147483647|-2147483648", "0100", "-2147483648 0 2"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.labels);
        storeProgress(r.level, r.environment, r.round);
        log->clear();
        load();
        EXPECT_EQ(labels(), r.labels);
        EXPECT_TRUE(log->contains("envir\t" + std::to_string(r.environment) + "\t" + std::to_string(r.round)));
        for (int e = 0; e < 5; ++e) EXPECT_EQ(obstacles(e), e == r.environment ? r.sets : "1111") << e;
        press("LevelCompleted");
        EXPECT_EQ(progress(), r.next);
    }
}

TEST_F(Race, LevelFailedReplaysTheSameLevelAndCreationResetsTheTimeScale) {
    storeProgress(9, 2, 1);
    load();
    engine->time().setTimeScale(0.5f);  // as a won race's finale leaves it
    press("LevelFailed");
    EXPECT_EQ(progress(), "9 2 1");
    EXPECT_EQ(engine->time().timeScale(), 1.0f);
    EXPECT_EQ(gm().environmentNumber(), 2);
    EXPECT_EQ(gm().roundNumber(), 1);
    EXPECT_EQ(obstacles(2), "0100");
}

TEST_F(Race, AMissingLabelEndsTheCreationStepWhereItIsUsed) {
    storeProgress(5, 3, 2);
    engine->scenes().setBuildList({{"2", "race_controller_unset.json"}});
    engine->time().setTimeScale(0.5f);
    ASSERT_TRUE(engine->scenes().loadNowIndex(0));
    auto& g = gm();
    EXPECT_EQ(log->texts(eng::LogLevel::Error),
              (std::vector<std::string>{"GameManager.onCreate on 'GameManager': reference is empty"}));
    EXPECT_EQ(g.PlayerLevel, 5);          // read before the label
    EXPECT_EQ(g.environmentNumber(), 0);  // never read
    EXPECT_EQ(engine->time().timeScale(), 0.5f);
    EXPECT_EQ(GameManager::_instance.tryGet(), &g);
}
