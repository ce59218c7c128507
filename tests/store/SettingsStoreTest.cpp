#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using eng::SettingsStore;

namespace {

struct StoreDir : ::testing::Test {
    std::string dir = test::makeTempDir("store");
    std::string file = dir + "/settings.sqlite";
    eng::Log log;
    eng::LogCapture capture{log};
    StoreDir() { log.setStderr(false); }
    ~StoreDir() override { fs::remove_all(dir); }
    std::unique_ptr<SettingsStore> open(int busyMs = 2000) { return std::make_unique<SettingsStore>(dir, log, busyMs); }
    std::string bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void writeBytes(const std::string& path, const std::string& b) { std::ofstream(path, std::ios::binary) << b; }
};

std::string run(const std::string& cmd) {
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p.get())) out += buf;
    return out;
}

}  // namespace

TEST_F(StoreDir, AbsentKeysGiveDefaultsAndKindsDoNotMix) {
    auto s = open();
    EXPECT_EQ(s->getInt("PlayerLevel"), 0);
    EXPECT_EQ(s->getInt("PlayerLevel", 9), 9);
    EXPECT_EQ(s->getFloat("f", 2.5f), 2.5f);
    EXPECT_EQ(s->getString("PlayerName", "none"), "none");
    EXPECT_FALSE(s->has("PlayerLevel"));

    s->setString("k", "12");
    EXPECT_TRUE(s->has("k"));
    EXPECT_EQ(s->getInt("k", -1), -1);  // text is not read as a number
    s->setInt("k", 12);
    EXPECT_EQ(s->getInt("k", -1), 12);
    EXPECT_EQ(s->getString("k", "x"), "x");
    s->remove("k");
    EXPECT_FALSE(s->has("k"));
    s->remove("never there");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(s->inMemory());
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(StoreDir, ValuesRoundTripExactlyAcrossReopen) {
    std::string binary;
    for (int c = 1; c < 256; ++c) binary += static_cast<char>(c);
    std::string big(1 << 20, 'x');
    for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
    const std::pair<std::string, std::string> texts[] = {
        {"empty", ""},
        {"big", big},
        {"unicode", "Zoë 名前 🏁 \u202e"},
        {"quotes", "it's \"quoted\" '); DROP TABLE settings; --"},
        {"binary", binary},
        {"key with 'quote' and \xf0\x9f\x8f\x81", "v"},
        {"", "empty key"},
    };
    const std::pair<const char*, int> ints[] = {{"min", INT_MIN}, {"max", INT_MAX}, {"neg", -1}, {"zero", 0}};
    const std::pair<const char*, float> floats[] = {
        {"tenth", 0.1f}, {"tiny", FLT_MIN}, {"huge", -FLT_MAX}, {"denorm", 1e-45f}};
    {
        auto s = open();
        for (auto& [k, v] : texts) s->setString(k, v);
        for (auto& [k, v] : ints) s->setInt(k, v);
        for (auto& [k, v] : floats) s->setFloat(k, v);
    }
    auto s = open();
    for (auto& [k, v] : texts) EXPECT_EQ(s->getString(k, "?"), v) << k;
    for (auto& [k, v] : ints) EXPECT_EQ(s->getInt(k, 7), v) << k;
    for (auto& [k, v] : floats) EXPECT_EQ(s->getFloat(k, 7), v) << k;
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(StoreDir, GroupLandsWholeOrNotAtAll) {
    auto s = open();
    s->setInt("PlayerLevel", 6);
    s->setInt("Roundnumber", 2);
    EXPECT_THROW(s->atomically([&] {
        s->setInt("PlayerLevel", 7);
        s->atomically([&] { s->setInt("Roundnumber", 3); });  // joins the outer group
        throw std::runtime_error("crash between the writes");
    }),
                 std::runtime_error);
    EXPECT_EQ(s->getInt("PlayerLevel"), 6);
    EXPECT_EQ(s->getInt("Roundnumber"), 2);

    s->atomically([&] {
        s->setInt("PlayerLevel", 7);
        s->setInt("Roundnumber", 3);
        s->remove("gone");
    });
    s.reset();
    auto again = open();
    EXPECT_EQ(again->getInt("PlayerLevel"), 7);
    EXPECT_EQ(again->getInt("Roundnumber"), 3);
}

TEST_F(StoreDir, WritesPersistAcrossProcesses) {
    const std::string probe = STORE_PROBE_PATH;
    ASSERT_EQ(run(probe + " " + dir + " set PlayerLevel 41 first"), "");
    EXPECT_EQ(run(probe + " " + dir + " get PlayerLevel"), "41 first\n");
    ASSERT_EQ(run(probe + " " + dir + " set PlayerLevel 42 second"), "");
    auto s = open();
    EXPECT_EQ(s->getInt("PlayerLevel"), 42);
    EXPECT_EQ(s->getString("PlayerLevel.text"), "second");
}

TEST_F(StoreDir, UnreadableFileIsMovedAsideAndAFreshStoreIsUsed) {
    auto validStore = [&] {
        fs::remove_all(dir);
        auto s = open();
        s->atomically([&] {
            for (int i = 0; i < 300; ++i) s->setString("key" + std::to_string(i), std::string(100, 'v'));
        });
        s.reset();
        return bytes(file);
    };
    auto foreign = [&](const char* sql) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"garbage", [&] { fs::create_directories(dir), writeBytes(file, std::string(5000, '\x5a')); },
         "not a database"},
        {"truncated header",
         [&] {
             std::string b = validStore();
             writeBytes(file, b.substr(0, 60));
         },
         ""},
        {"truncated pages",
         [&] {
             std::string b = validStore();
             writeBytes(file, b.substr(0, b.size() / 2));
         },
         ""},
        {"other program", [&] { foreign("CREATE TABLE scores(name, points)"); }, "another program"},
        {"wrong schema",
         [&] {
             foreign("CREATE TABLE settings(key, value); PRAGMA application_id = 1380140371; PRAGMA user_version = 1;");
         },
         "wrong schema"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        std::string before = bytes(file);
        capture.clear();
        auto s = open();
        ASSERT_EQ(capture.lines().size(), 1u);
        const std::string& line = capture.lines()[0].text;
        EXPECT_NE(line.find("not a readable store"), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_NE(line.find("settings.sqlite.corrupt-1"), std::string::npos) << line;
        EXPECT_EQ(bytes(file + ".corrupt-1"), before);
        EXPECT_FALSE(s->inMemory());
        EXPECT_EQ(s->getInt("PlayerLevel", -1), -1);
        s->setInt("PlayerLevel", 3);
        s.reset();
        EXPECT_EQ(open()->getInt("PlayerLevel"), 3);
        EXPECT_EQ(capture.lines().size(), 1u);
    }
    // A second bad file never replaces the first one set aside.
    writeBytes(file, "junk");
    open();
    EXPECT_TRUE(fs::exists(file + ".corrupt-1"));
    EXPECT_EQ(bytes(file + ".corrupt-2"), "junk");
}

TEST_F(StoreDir, FileLockedByAnotherWriterIsLeftAloneAndTheRunUsesMemory) {
    open()->setInt("PlayerLevel", 5);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE settings SET value = 6;", nullptr, nullptr, nullptr),
              SQLITE_OK);

    capture.clear();
    auto s = open(50);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].text.find("locked by another process"), std::string::npos);
    EXPECT_TRUE(s->inMemory());
    s->setInt("PlayerLevel", 9);
    EXPECT_EQ(s->getInt("PlayerLevel"), 9);
    EXPECT_FALSE(fs::exists(file + ".corrupt-1"));

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    s.reset();
    EXPECT_EQ(open()->getInt("PlayerLevel"), 5);
}

TEST(SettingsStore, EmptyDataDirKeepsSettingsInMemory) {
    eng::Log log;
    log.setStderr(false);
    SettingsStore s("", log);
    EXPECT_TRUE(s.inMemory());
    s.setString("PlayerName", "Ann");
    EXPECT_EQ(s.getString("PlayerName"), "Ann");
}
