/*
 * Tests the settings store against real files: what it keeps across reopening, processes and
 * failed groups, and what it does with files that are damaged, foreign, locked or on a failing
 * disk. Most tests share a pattern: put a file in place, open a store on the folder, then check
 * its answers, its log lines and the bytes left behind. Closing the store before reopening matters
 * throughout, since a value read by a new store must have come from the file. Other processes are
 * played by a probe program, a fork or a second SQLite connection, and disk errors by FaultVfs.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "store/FaultVfs.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using eng::SettingsStore;

namespace {

// A folder, a log and a capture of its lines for each test. The order of the members counts: file
// is built from dir, and capture attaches to log.
struct StoreDir : ::testing::Test {
    std::string dir = test::makeTempDir("store");
    std::string file = dir + "/settings.sqlite";
    eng::Log log;
    eng::LogCapture capture{log};
    StoreDir() { log.setStderr(false); }
    ~StoreDir() override { fs::remove_all(dir); }
    // busyMs bounds how long the store waits for a lock another connection holds; tests that
    // expect a lock pass 50 to stay quick.
    std::unique_ptr<SettingsStore> open(int busyMs = 2000) { return std::make_unique<SettingsStore>(dir, log, busyMs); }
    // A missing file reads as an empty string.
    std::string bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void writeBytes(const std::string& path, const std::string& b) { std::ofstream(path, std::ios::binary) << b; }
    // Files moved aside in the folder.
    int countAside() {
        int n = 0;
        // With an error code, a folder that is not there counts as zero instead of throwing.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++n;
        return n;
    }
};

// Waits for the command to end and returns its standard output only; the exit status is dropped,
// so callers judge by the text.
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

    // The key then goes from text to number: each set replaces the value and its kind, and a
    // getter of the other kind gives its default.
    s->setString("k", "12");
    EXPECT_TRUE(s->has("k"));
    EXPECT_EQ(s->getInt("k", -1), -1);  // text is not read as a number
    s->setInt("k", 12);
    EXPECT_EQ(s->getInt("k", -1), 12);
    EXPECT_EQ(s->getString("k", "x"), "x");
    s->remove("k");
    EXPECT_FALSE(s->has("k"));
    // Removing an absent key is no error; the empty log at the end covers this too.
    s->remove("never there");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(s->inMemory());
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(StoreDir, ValuesRoundTripExactlyAcrossReopen) {
    std::string binary;
    // Each byte value but zero, which is not valid UTF-8 as a whole: text must come back byte for
    // byte.
    for (int c = 1; c < 256; ++c) binary += static_cast<char>(c);
    std::string big(1 << 20, 'x');
    // Marks spread through the megabyte make a lost or shifted stretch show; at 997 the letter is
    // 'j', as 997 % 26 is 9.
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
    // Compared for exact equality below, so a store that rounded, or flushed the denormal to zero,
    // would fail.
    const std::pair<const char*, float> floats[] = {
        {"tenth", 0.1f}, {"tiny", FLT_MIN}, {"huge", -FLT_MAX}, {"denorm", 1e-45f}};
    {
        // The inner scope closes this store before the next one opens.
        auto s = open();
        for (auto& [k, v] : texts) s->setString(k, v);
        for (auto& [k, v] : ints) s->setInt(k, v);
        for (auto& [k, v] : floats) s->setFloat(k, v);
    }
    auto s = open();
    // The defaults differ from the stored values, so a lost empty string or zero cannot pass for a
    // kept one.
    for (auto& [k, v] : texts) EXPECT_EQ(s->getString(k, "?"), v) << k;
    for (auto& [k, v] : ints) EXPECT_EQ(s->getInt(k, 7), v) << k;
    for (auto& [k, v] : floats) EXPECT_EQ(s->getFloat(k, 7), v) << k;
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(StoreDir, GroupLandsWholeOrNotAtAll) {
    auto s = open();
    s->setInt("PlayerLevel", 6);
    s->setInt("Roundnumber", 2);
    // The exception undoes the group and still reaches the caller.
    EXPECT_THROW(s->atomically([&] {
        s->setInt("PlayerLevel", 7);
        // This inner group ends normally before the throw, yet its 3 must vanish as well: it does
        // not commit by itself.
        s->atomically([&] { s->setInt("Roundnumber", 3); });  // joins the outer group
        throw std::runtime_error("crash between the writes");
    }),
                 std::runtime_error);
    EXPECT_EQ(s->getInt("PlayerLevel"), 6);
    EXPECT_EQ(s->getInt("Roundnumber"), 2);

    s->atomically([&] {
        s->setInt("PlayerLevel", 7);
        s->setInt("Roundnumber", 3);
        // Removing a key that is not there must not spoil the group around it.
        s->remove("gone");
    });
    s.reset();
    auto again = open();
    EXPECT_EQ(again->getInt("PlayerLevel"), 7);
    EXPECT_EQ(again->getInt("Roundnumber"), 3);
}

TEST_F(StoreDir, WritesPersistAcrossProcesses) {
    const std::string probe = STORE_PROBE_PATH;
    // The probe stores the number under the key and the text under the key with ".text" added, and
    // is silent when all went well.
    ASSERT_EQ(run(probe + " " + dir + " set PlayerLevel 41 first"), "");
    EXPECT_EQ(run(probe + " " + dir + " get PlayerLevel"), "41 first\n");
    ASSERT_EQ(run(probe + " " + dir + " set PlayerLevel 42 second"), "");
    auto s = open();
    EXPECT_EQ(s->getInt("PlayerLevel"), 42);
    EXPECT_EQ(s->getString("PlayerLevel.text"), "second");
}

// Ten processes that find no store and make it at the same moment (the game's folder lock aside):
// each finds the one the first made, and every write lands.
TEST_F(StoreDir, TenProcessesMakingTheStoreAtOnceAllLandTheirWrites) {
    const std::string probe = STORE_PROBE_PATH;
    for (int trial = 0; trial < 5; ++trial) {
        // The folder goes too, so in each trial the ten processes race to make it and the store in
        // it. The race falls out differently each time, hence several trials.
        fs::remove_all(dir);
        std::string all;
        for (int i = 0; i < 10; ++i)
            all += probe + " " + dir + " set key" + std::to_string(i) + " " + std::to_string(i) + " t & ";
        // Each command ends in &, so the shell starts all ten at once; wait keeps it until the
        // last is done. The redirect brings error lines into the output, so an empty string means
        // no process complained.
        EXPECT_EQ(run("(" + all + "wait) 2>&1"), "");
        auto s = open();
        for (int i = 0; i < 10; ++i) EXPECT_EQ(s->getInt("key" + std::to_string(i), -1), i) << trial;
    }
}

TEST_F(StoreDir, OnlyAFileSqliteFindsNoDatabaseOrDamagedIsMovedAside) {
    // Gives the bytes of a sound store of 300 values of 100 characters, some 30,000 bytes, large
    // enough that cutting it in half loses whole pages.
    auto validStore = [&] {
        // Clears earlier moved files as well, so the number in each case begins at 1 again.
        fs::remove_all(dir);
        auto s = open();
        s->atomically([&] {
            for (int i = 0; i < 300; ++i) s->setString("key" + std::to_string(i), std::string(100, 'v'));
        });
        // Closed before its file is read, so that the bytes are those of a finished store.
        s.reset();
        return bytes(file);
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
             // SQLite's file header is 100 bytes long, so 60 leave it incomplete.
             writeBytes(file, b.substr(0, 60));
         },
         ""},
        {"truncated pages",
         [&] {
             std::string b = validStore();
             writeBytes(file, b.substr(0, b.size() / 2));
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // Taken before the open, to show that the file is moved aside unchanged.
        std::string before = bytes(file);
        capture.clear();
        auto s = open();
        ASSERT_EQ(capture.lines().size(), 1u);
        const std::string& line = capture.lines()[0].text;
        EXPECT_NE(line.find("not a readable store"), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_NE(line.find("settings.sqlite.corrupt-1"), std::string::npos) << line;
        EXPECT_EQ(bytes(file + ".corrupt-1"), before);
        EXPECT_EQ(s->setAside(), file + ".corrupt-1");
        EXPECT_FALSE(s->inMemory());
        // The replacement starts empty; nothing is salvaged from the bad file.
        EXPECT_EQ(s->getInt("PlayerLevel", -1), -1);
        s->setInt("PlayerLevel", 3);
        EXPECT_FALSE(s->unsaved());
        s.reset();
        EXPECT_EQ(open()->getInt("PlayerLevel"), 3);
        // Still the one line from the first open: the new store opens without complaint.
        EXPECT_EQ(capture.lines().size(), 1u);
    }
    // A second bad file never replaces the first one set aside.
    writeBytes(file, "junk");
    // The temporary store opens and closes at once. The last case's corrupt-1 is still in the
    // folder, so this file has to become corrupt-2.
    open();
    EXPECT_TRUE(fs::exists(file + ".corrupt-1"));
    EXPECT_EQ(bytes(file + ".corrupt-2"), "junk");
}

// SQLite takes a file of no bytes for an empty database, so it is neither damaged nor foreign.
TEST_F(StoreDir, AnEmptyFileIsTheStore) {
    fs::create_directories(dir);
    writeBytes(file, "");
    auto s = open();
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_FALSE(s->inMemory());
    s->setInt("PlayerLevel", 4);
    s.reset();
    EXPECT_EQ(open()->getInt("PlayerLevel"), 4);
    EXPECT_EQ(countAside(), 0);
}

// Whatever else is at the store's place is someone's: it is read when it can be, never written,
// moved or followed, and the run keeps its settings in memory, saying why once.
TEST_F(StoreDir, AFileThatIsNotAStoreOfOursIsLeftAsItIs) {
    // Stands for a place the store has no business in; a link from the folder leads here.
    const std::string outside = test::makeTempDir("store-outside");
    // Goes to the file with plain SQLite, past the store, to make contents the store itself would
    // not write.
    auto sql = [&](const char* statements) {
        fs::create_directories(dir);
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, statements, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    auto ours = [&](const char* statements) {
        // The temporary store is closed at the end of this statement, before the file is altered.
        open()->setInt("PlayerLevel", 5);
        sql(statements);
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
        int level;  // what the run reads: the file's 5, or -1 when it cannot be read
    };
    const Case cases[] = {
        {"a newer version's store", [&] { ours("PRAGMA user_version = 2"); },
         "a store of a newer version of the game (store version 2, this one knows 1), which is never downgraded", -1},
        {"application id 0", [&] { ours("PRAGMA application_id = 0"); }, "another program (application id 0)", -1},
        {"another program's database", [&] { sql("CREATE TABLE scores(name, points)"); },
         "another program (application id 0)", -1},
        {"our id on a foreign table",
         [&] {
             // Id and version both match here, so only the columns of the table give it away.
             sql("CREATE TABLE settings(key, value); PRAGMA application_id = 1380140371; PRAGMA user_version = 1;");
         },
         "unknown layout", -1},
        {"a link to /dev/null",
         [&] {
             fs::create_directories(dir);
             fs::create_symlink("/dev/null", file);
         },
         "is not a regular file", -1},
        {"a link to a store outside the folder",
         [&] {
             {
                 SettingsStore elsewhere(outside, log);
                 elsewhere.setInt("PlayerLevel", 5);
             }
             fs::create_directories(dir);
             fs::create_symlink(outside + "/settings.sqlite", file);
         },
         "is not a regular file", -1},
        {"a folder", [&] { fs::create_directories(file); }, "is not a regular file", -1},
        {"a FIFO",
         [&] {
             fs::create_directories(dir);
             // Opening a FIFO for reading blocks until a writer comes, so a store that did not
             // look at the file's type first could hang.
             ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
         },
         "is not a regular file", -1},
        {"a link as its write-ahead log",
         [&] {
             // The store file itself is sound; the link beside it is enough for the whole store to
             // be refused.
             open()->setInt("PlayerLevel", 5);
             fs::create_symlink("/dev/null", file + "-wal");
         },
         "-wal' is not a regular file", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::remove_all(outside);
        c.make();
        // symlink_status looks at the link and not its target. Only a regular file is read, as
        // reading the FIFO would block; for the rest, before stays empty and the comparison below
        // is skipped.
        const std::string before = fs::is_regular_file(fs::symlink_status(file)) ? bytes(file) : "";
        capture.clear();
        auto s = open();
        ASSERT_EQ(capture.lines().size(), 1u);
        const std::string& line = capture.lines()[0].text;
        EXPECT_NE(line.find("is left as it is"), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_NE(line.find("in memory only"), std::string::npos) << line;
        EXPECT_TRUE(s->inMemory());
        // Being in memory is not yet a loss: only the save that follows makes the store report
        // something unsaved.
        EXPECT_FALSE(s->unsaved());
        EXPECT_EQ(s->getInt("PlayerLevel", -1), c.level);
        s->setInt("PlayerLevel", 6);  // a won race
        EXPECT_EQ(s->getInt("PlayerLevel"), 6);
        EXPECT_TRUE(s->unsaved());
        EXPECT_NE(s->unsavedReason().find("went to memory only"), std::string::npos) << s->unsavedReason();
        s.reset();
        EXPECT_EQ(countAside(), 0);
        if (!before.empty()) {
            EXPECT_EQ(bytes(file), before);
        }
        // SQLite keeps its journal and log beside the file it really opens, so either of these
        // would show that the link was followed.
        EXPECT_FALSE(fs::exists("/dev/null-journal"));
        EXPECT_FALSE(fs::exists("/dev/null-wal"));
        // True only for the case that made this store. Its level must still be 5, not the 6 set
        // through the link.
        if (fs::exists(outside + "/settings.sqlite")) {
            eng::Log quiet;
            quiet.setStderr(false);
            EXPECT_EQ(SettingsStore(outside, quiet).getInt("PlayerLevel"), 5);
        }
    }
    fs::remove_all(outside);
}

// A store of another user that this one may not open: the root-owned 0600 store.
TEST_F(StoreDir, AStoreThisUserMayNotOpenIsLeftAsItIs) {
    open()->setInt("PlayerLevel", 5);
    const std::string before = bytes(file);
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    // Lets the child's user enter the folder but not write in it, so the file's own mode decides.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // The child needs another user id, which cannot be given back, so it gets its own process.
    // gtest failures there would not reach this one, hence the report through the pipe.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(out[0]);
        // Root reads every file: the store is opened as nobody; anyone else as themselves, with the
        // file closed to them.
        if (geteuid() == 0) {
            // The group goes first: once the user is no longer root, it may not change its group.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        } else if (chmod(file.c_str(), 0) != 0) {
            _exit(3);
        }
        eng::Log quiet;
        quiet.setStderr(false);
        eng::LogCapture lines(quiet);
        SettingsStore s(dir, quiet);
        // In memory, the level read, the number of log lines and the first of them, separated by
        // spaces; whether the later save was lost follows after a '|'.
        const std::string said = std::to_string(s.inMemory()) + " " + std::to_string(s.getInt("PlayerLevel", -1)) +
                                 " " + std::to_string(lines.lines().size()) + " " +
                                 (lines.lines().empty() ? "" : lines.lines()[0].text);
        s.setInt("PlayerLevel", 6);
        const std::string all = said + "|" + std::to_string(s.unsaved());
        if (write(out[1], all.data(), all.size()) < 0) _exit(4);
        // _exit skips destructors; a normal return would run the fixture's and delete the folder
        // under the parent.
        _exit(0);
    }
    // Unless the parent closes its own write end, the read loop below never sees the end of the
    // pipe.
    close(out[1]);
    std::string said;
    char buf[512];
    // Drained before waitpid, so a long report cannot block the child on a full pipe.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Status 3 means the child could not change its user or the file's mode, 4 that it could not
    // report.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // A child that was not root took away all access, which the reads below need.
    chmod(file.c_str(), 0600);
    // Starts with: in memory, no level found, one log line.
    EXPECT_EQ(said.rfind("1 -1 1 ", 0), 0u) << said;
    EXPECT_NE(said.find("is left as it is: it cannot be opened for reading and writing"), std::string::npos) << said;
    EXPECT_NE(said.find("|1"), std::string::npos) << "the lost save was not reported: " << said;
    EXPECT_EQ(bytes(file), before);
    EXPECT_EQ(countAside(), 0);
    EXPECT_EQ(open()->getInt("PlayerLevel"), 5);
}

TEST_F(StoreDir, AReaderInAnotherProcessDoesNotHoldASaveUp) {
    open()->setInt("PlayerLevel", 5);
    // The probe holds a read of the store open for two seconds; the save waits at most 50 ms.
    const std::string probe = STORE_PROBE_PATH;
    // Unlike run(), this returns while the probe is still working.
    std::unique_ptr<FILE, int (*)(FILE*)> reader(popen((probe + " " + dir + " hold PlayerLevel 2").c_str(), "r"),
                                                 pclose);
    ASSERT_TRUE(reader);
    char first[64] = {};
    // Blocks until the probe says that its read has begun, so the save below surely falls within
    // it.
    ASSERT_TRUE(std::fgets(first, sizeof first, reader.get()));
    EXPECT_STREQ(first, "reading 5\n");
    // 50 ms is far less than the two seconds of the read: a save that had to wait for the reader
    // would fail.
    auto s = open(50);
    s->atomically([&] {
        s->setInt("PlayerLevel", 6);
        s->setInt("Roundnumber", 3);
    });
    EXPECT_FALSE(s->unsaved()) << s->unsavedReason();
    EXPECT_TRUE(capture.lines().empty());
    char second[64] = {};
    // Printed after the save has landed, and still 5: the reader keeps the state it began with.
    ASSERT_TRUE(std::fgets(second, sizeof second, reader.get()));
    EXPECT_STREQ(second, "still 5\n");  // its read stays whole
    // pclose waits for the probe to exit.
    reader.reset();
    s.reset();
    EXPECT_EQ(open()->getInt("PlayerLevel"), 6);
}

TEST_F(StoreDir, AWriterHoldingTheFileMakesASaveFailLoudlyAndTheFileKeepsItsValues) {
    open()->setInt("PlayerLevel", 5);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // Takes the write lock and leaves a 6 uncommitted, which no reader may see.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE settings SET value = 6;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    capture.clear();
    // Opening and reading must work in spite of the lock; only the save below runs out its 50 ms.
    auto s = open(50);
    EXPECT_FALSE(s->inMemory());
    EXPECT_EQ(s->getInt("PlayerLevel"), 5);  // the last committed values
    s->atomically([&] { s->setInt("PlayerLevel", 9); });
    EXPECT_TRUE(s->unsaved());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].text.find("cannot save a group of settings (database is locked"), std::string::npos)
        << capture.lines()[0].text;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    s.reset();
    // Neither the 6 that was rolled back nor the 9 that failed has reached the file.
    EXPECT_EQ(open()->getInt("PlayerLevel"), 5);
    EXPECT_EQ(countAside(), 0);
}

TEST_F(StoreDir, IntegersThatDoNotFit32BitsAreNotCut) {
    open()->setInt("PlayerLevel", 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // This is 2^40 + 5. Cut to 32 bits it would read as 5, a believable level, so getInt must give
    // its default instead, while findInt returns the full number.
    sqlite3_exec(db, "UPDATE settings SET value = 1099511627781 WHERE key = 'PlayerLevel'", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    auto s = open();
    EXPECT_EQ(s->getInt("PlayerLevel", -1), -1);
    EXPECT_EQ(s->findInt("PlayerLevel").value, 1099511627781LL);
    EXPECT_FALSE(s->findInt("absent").present);
}

// Every read, write, sync and truncate the store makes over three races of a run (the progress
// read at each race's start, the won level saved at its end, the store closed at the run's end),
// on a store there and on none yet, fails in turn, 1 to 5 times in a row and for good: the file is never moved aside,
// the progress on disk never goes back and is always one a run could leave, and no fault goes unsaid (a lost save is
// reported, one that landed when tried again is warned of).
TEST_F(StoreDir, FaultsInARowNeverLowerTheProgressAndNoneGoesUnsaid) {
    using Op = test::FaultVfs::Op;
    // Hundreds of runs that each sync a dozen times: in memory when the machine has a folder there.
    if (fs::is_directory("/dev/shm")) {
        fs::remove_all(dir);
        // dir and file change together, as file was built from the old dir. The fixture's
        // destructor removes whatever dir names by then.
        dir = "/dev/shm/" + fs::path(dir).filename().string();
        file = dir + "/settings.sqlite";
    }
    // Declared before the stores of this test, so it is destroyed after them.
    test::FaultVfs vfs;
    // A store at level 5 (environment 1, round 1), and a first run with no store yet: the states
    // its three wins go through, in order.
    struct Start {
        int level;  // -1: no store
        std::vector<std::string> states;
    };
    // Each state is level, environment, round. From "5 1 1" two wins raise level and round to "7 1
    // 3"; the third turns round 3 into 0 and moves to environment 2, giving "8 2 0".
    const Start starts[] = {{5, {"5 1 1", "6 1 2", "7 1 3", "8 2 0"}}, {-1, {"0 0 0", "1 0 1", "2 0 2", "3 0 3"}}};
    auto fresh = [&](const Start& start) {
        fs::remove_all(dir);
        // Disarmed before the starting store is written, so that setting up a case never fails.
        vfs.disarm();
        if (start.level < 0) return;
        auto s = open();
        s->atomically([&] {
            s->setInt("PlayerLevel", start.level);
            // Level 5 gives environment 5 / 4 % 5 = 1 and, below, round 5 % 4 = 1, the first state
            // listed.
            s->setInt("Environnumber", start.level / 4 % 5);
            s->setInt("Roundnumber", start.level % 4);
        });
    };
    // The run under test: it opens the store, wins three races, each saved as one group, and tells
    // whether anything went unsaved.
    auto play = [&] {
        auto s = open(50);
        for (int race = 0; race < 3; ++race) {
            const int level = s->getInt("PlayerLevel"), environment = s->getInt("Environnumber"),
                      round = s->getInt("Roundnumber");
            s->atomically([&] {
                s->setInt("PlayerLevel", level + 1);
                s->setInt("Roundnumber", round < 3 ? round + 1 : 0);
                if (round == 3) s->setInt("Environnumber", (environment + 1) % 5);
            });
        }
        // Closed by hand, so that a fault while closing still counts in unsaved().
        s->close();
        return s->unsaved();
    };
    // Reads the file with a new store and a log of its own, so that nothing it says lands in
    // capture.
    auto stored = [&] {
        eng::Log quiet;
        quiet.setStderr(false);
        SettingsStore s(dir, quiet);
        return std::to_string(s.getInt("PlayerLevel")) + " " + std::to_string(s.getInt("Environnumber")) + " " +
               std::to_string(s.getInt("Roundnumber"));
    };
    int cases = 0;
    for (const Start& start : starts)
        for (Op op : {Op::Read, Op::Write, Op::Sync, Op::Truncate}) {
            fresh(start);
            // A run without faults, only to count the calls of this kind; each of them is then a
            // place to fail.
            play();
            const int total = vfs.calls(op);
            ASSERT_GT(total, 0);
            for (int n = 1; n <= total; ++n)
                for (int k : {1, 2, 3, 4, 5, test::FaultVfs::kForever}) {
                    SCOPED_TRACE(::testing::Message() << "from level " << start.level << ", op " << static_cast<int>(op)
                                                      << " calls " << n << " of " << total << ", " << k << " in a row");
                    fresh(start);
                    capture.clear();
                    // Armed after fresh(), so n counts from the first call of play().
                    vfs.arm(op, n, k);
                    const bool unsaved = play();
                    // Read before disarm(), which clears it.
                    const bool fired = vfs.fired();
                    vfs.disarm();
                    ++cases;
                    EXPECT_EQ(countAside(), 0);
                    const std::string now = stored();
                    // A group saved in part would show here: "6 1 1" has the new level with the
                    // old round and is no state of the list.
                    ASSERT_NE(std::find(start.states.begin(), start.states.end(), now), start.states.end()) << now;
                    // n may lie past the last call of play(), because total also took in the calls
                    // of fresh(); then nothing failed and nothing needs saying.
                    if (fired) {
                        EXPECT_TRUE(unsaved || !capture.lines().empty()) << "a fault went unsaid";
                    }
                    // A state before the last means a win is missing from the disk, and for that a
                    // log line is not enough: unsaved() must say so.
                    if (now != start.states.back()) {
                        EXPECT_TRUE(unsaved) << "a lost save was not reported: " << now;
                    }
                }
        }
    EXPECT_GT(cases, 100);
    // A full disk before there is any store: the empty file left is simply used next time.
    fs::remove_all(dir);
    // Each write from the first on reports a full disk, so the store cannot be made and the run
    // falls back to memory.
    vfs.arm(Op::Write, 1, test::FaultVfs::kForever, true);
    capture.clear();
    {
        auto s = open();
        EXPECT_TRUE(s->inMemory());
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].text.find("the disk is full"), std::string::npos) << capture.lines()[0].text;
    }
    vfs.disarm();
    capture.clear();
    // Opens on whatever the failed attempt left, which must pass for a new store and not for a
    // damaged one.
    auto s = open();
    EXPECT_FALSE(s->inMemory());
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(countAside(), 0);
}

// Without a folder there is no file to open, yet a value set can still be read back from the same
// object.
TEST(SettingsStore, EmptyDataDirKeepsSettingsInMemory) {
    eng::Log log;
    log.setStderr(false);
    SettingsStore s("", log);
    EXPECT_TRUE(s.inMemory());
    s.setString("PlayerName", "Ann");
    EXPECT_EQ(s.getString("PlayerName"), "Ann");
}
