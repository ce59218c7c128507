#include <gtest/gtest.h>
#include <sqlite3.h>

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
    // Any row, as another program or a damaged disk may have left it: kind and value as SQL.
    void storeSql(const char* key, const std::string& kindAndValue) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dataDir + "/settings.sqlite").c_str(), &db), SQLITE_OK);
        const std::string sql = "INSERT OR REPLACE INTO settings(key, kind, value) VALUES('" + std::string(key) +
                                "', " + kindAndValue + ")";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }
    // Any integer, as another build or a damaged disk may have left it.
    void storeRaw(const char* key, long long value) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dataDir + "/settings.sqlite").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1, 1, ?2)", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, key, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 2, value);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    GameManager& load() {
        EXPECT_TRUE(engine->scenes().loadNowIndex(1))
            << (engine->scenes().lastErrors().empty() ? "" : engine->scenes().lastErrors()[0]);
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
    // Loading alone writes nothing: the level 0 played here is a default.
    EXPECT_FALSE(store().has("PlayerLevel"));
}

TEST_F(Race, TwentyCompletedLevelsVisitEveryEnvironmentAndRoundOnce) {
    load();
    std::set<std::pair<int, int>> seen;
    for (int n = 0; n < 20; ++n) {
        SCOPED_TRACE(n);
        auto& g = gm();
        ASSERT_EQ(g.PlayerLevel, n);
        // The environment changes every four levels and wraps after five: level 7 is environment
        // 1, round 3, and level 8 is environment 2, round 0.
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
    // Level 19 is environment 4, round 3, so completing it wraps both to 0 while the level goes on
    // to 20.
    EXPECT_EQ(progress(), "20 0 0");
    EXPECT_EQ(gm().environmentNumber(), 0);
    EXPECT_EQ(labels(), "Level 20|20|21");

    start();  // and a new run of the program goes on from there
    load();
    EXPECT_EQ(labels(), "Level 20|20|21");
}

TEST_F(Race, StoredProgressDecidesTheStartAndTheNextLevel) {
    const struct {
        long long level, environment, round;  // as stored, 64 bits
        const char* labels;
        int environmentPlayed, roundPlayed;
        const char* sets;    // the played environment's obstacle sets after creation
        const char* next;    // level, environment, round stored by a completed level
        const char* mended;  // what the one log line says (nullptr: no line)
    } rows[] = {
        {6, 1, 2, "Level 6|6|7", 1, 2, "0010", "7 1 3", nullptr},
        {6, 1, 3, "Level 6|6|7", 1, 3, "0001", "7 2 0", nullptr},
        {39, 4, 3, "Level 39|39|40", 4, 3, "0001", "40 0 0", nullptr},
        // Out of range: the level's own environment or round is played (level 3: 0 and 3).
        {3, 7, 3, "Level 3|3|4", 0, 3, "0001", "4 1 0", "Environnumber 7 is outside 0..4, the level's own 0"},
        {3, -1, 3, "Level 3|3|4", 0, 3, "0001", "4 1 0", "Environnumber -1 is outside 0..4"},
        {2, 2, 5, "Level 2|2|3", 2, 2, "0010", "3 2 3", "Roundnumber 5 is outside 0..3, the level's own 2"},
        {9, 2, 7, "Level 9|9|10", 2, 1, "0100", "10 2 2", "Roundnumber 7 is outside 0..3"},
        {9, 2, -1, "Level 9|9|10", 2, 1, "0100", "10 2 2", "Roundnumber -1 is outside 0..3"},
        {13, (1LL << 40) + 3, (1LL << 40) + 1, "Level 13|13|14", 3, 1, "0100", "14 3 2",
         "Environnumber 1099511627779 is outside 0..4"},
        // A level below 0 is played and advanced as it stands; its own place continues the cycle
        // backwards (level -5: environment 3, round 3).
        {-5, 0, 0, "Level -5|-5|-4", 0, 0, "1000", "-4 0 1", nullptr},
        {-5, 9, 3, "Level -5|-5|-4", 3, 3, "0001", "-4 4 0", "Environnumber 9 is outside 0..4, the level's own 3"},
        {-1, 2, 8, "Level -1|-1|0", 2, 3, "0001", "0 3 0", "Roundnumber 8 is outside 0..3, the level's own 3"},
        {-(1LL << 40), 0, 0, "Level -2147483648|-2147483648|-2147483647", 0, 0, "1000", "-2147483647 0 1",
         "PlayerLevel -1099511627776 does not fit 32 bits, level -2147483648 is played"},
        {(1LL << 40) + 5, 1, 1, "Level 2147483647|2147483647|2147483647", 1, 1, "0100", "2147483647 1 2",
         "PlayerLevel 1099511627781 does not fit 32 bits, level 2147483647 is played"},
        // The largest level stays the largest.
        {INT_MAX, 0, 1, "Level 2147483647|2147483647|2147483647", 0, 1, "0100", "2147483647 0 2",
         "PlayerLevel is at its largest, a won race keeps it there"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.level << " " << r.environment << " " << r.round);
        storeRaw("PlayerLevel", r.level);
        storeRaw("Environnumber", r.environment);
        storeRaw("Roundnumber", r.round);
        log->clear();
        load();
        EXPECT_EQ(labels(), r.labels);
        EXPECT_TRUE(
            log->contains("envir\t" + std::to_string(r.environmentPlayed) + "\t" + std::to_string(r.roundPlayed)));
        for (int e = 0; e < 5; ++e) EXPECT_EQ(obstacles(e), e == r.environmentPlayed ? r.sets : "1111") << e;
        const auto warnings = log->texts(eng::LogLevel::Warning);
        if (r.mended) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(r.mended), std::string::npos) << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty()) << warnings[0];
        }
        EXPECT_EQ(gm().environmentNumber(), r.environmentPlayed);
        EXPECT_EQ(gm().roundNumber(), r.roundPlayed);
        press("LevelCompleted");
        EXPECT_EQ(progress(), r.next);
    }
}

// A value of another kind than an integer is mended as one out of range is, with the same warning,
// and the level, environment and round a won race saves agree with one another.
TEST_F(Race, AStoredValueOfAnotherKindIsMendedAndTheSavedProgressAgrees) {
    const struct {
        const char* level;  // kind and value as SQL
        const char* environment;
        const char* round;
        const char* labels;
        int environmentPlayed, roundPlayed;
        const char* next;
        const char* mended;
    } rows[] = {
        // No level to be had: the first one of the stored place (environment 1, round 1: 5).
        {"1, '5'", "1, 1", "1, 1", "Level 5|5|6", 1, 1, "6 1 2",
         "PlayerLevel holds a text, not an integer, level 5 (the first of the stored environment and round) is played"},
        {"1, 1e30", "1, 1", "1, 1", "Level 5|5|6", 1, 1, "6 1 2", "PlayerLevel holds a real number 1e+30"},
        {"1, 7.5", "1, 1", "1, 1", "Level 5|5|6", 1, 1, "6 1 2", "PlayerLevel holds a real number 7.5"},
        {"1, 9223372036854775808.0", "1, 2", "1, 3", "Level 11|11|12", 2, 3, "12 3 0",
         "PlayerLevel holds a real number 9.22337204e+18"},
        {"1, x'05'", "1, 1", "1, 1", "Level 5|5|6", 1, 1, "6 1 2", "PlayerLevel holds a blob"},
        {"1, NULL", "1, 1", "1, 1", "Level 5|5|6", 1, 1, "6 1 2", "PlayerLevel holds NULL"},
        {"9, 5", "1, 1", "1, 1", "Level 5|5|6", 1, 1, "6 1 2", "PlayerLevel holds a value of unknown kind 9"},
        {"3, '7'", "1, 0", "1, 3", "Level 3|3|4", 0, 3, "4 1 0", "PlayerLevel holds a text"},
        // Neither: level 0 and its own place.
        {"1, 'x'", "1, 9", "1, 2", "Level 0|0|1", 0, 0, "1 0 1",
         "PlayerLevel holds a text, not an integer, level 0 is played; Environnumber 9 is outside 0..4, the level's "
         "own 0 is played; Roundnumber 2 has no readable level, the level's own 0 is played"},
        // An environment or round of another kind: the level's own.
        {"1, 6", "3, 'two'", "1, 2", "Level 6|6|7", 1, 2, "7 1 3",
         "Environnumber holds a text, not an integer, the level's own 1 is played"},
        {"1, 6", "1, 1", "1, NULL", "Level 6|6|7", 1, 2, "7 1 3", "Roundnumber holds NULL, not an integer"},
        {"1, 7", "1, 1", "2, 0.5", "Level 7|7|8", 1, 3, "8 2 0", "Roundnumber holds a float, not an integer"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.level << " | " << r.environment << " | " << r.round);
        storeSql("PlayerLevel", r.level);
        storeSql("Environnumber", r.environment);
        storeSql("Roundnumber", r.round);
        log->clear();
        load();
        EXPECT_EQ(labels(), r.labels);
        EXPECT_EQ(gm().environmentNumber(), r.environmentPlayed);
        EXPECT_EQ(gm().roundNumber(), r.roundPlayed);
        const auto warnings = log->texts(eng::LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(std::string("stored progress mended: ") + r.mended), std::string::npos)
            << warnings[0];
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
    // The list now holds one scene, so the race is at index 0 and load(), which asks for index 1,
    // cannot be used.
    engine->scenes().setBuildList({{"2", "race_controller_unset.json"}});
    engine->time().setTimeScale(0.5f);
    // The load itself still succeeds; the empty reference only ends the controller's creation step
    // and is logged as an error.
    ASSERT_TRUE(engine->scenes().loadNowIndex(0));
    auto& g = gm();
    EXPECT_EQ(log->texts(eng::LogLevel::Error),
              (std::vector<std::string>{"GameManager.onCreate on 'GameManager': reference is empty"}));
    EXPECT_EQ(g.PlayerLevel, 5);          // read before the label
    EXPECT_EQ(g.environmentNumber(), 0);  // never read
    // The time scale is reset after the label is used, so it keeps 0.5, whereas the instance
    // checked next was set before that point.
    EXPECT_EQ(engine->time().timeScale(), 0.5f);
    EXPECT_EQ(GameManager::_instance.tryGet(), &g);
}
