/*
 * Runs the built program through shell command lines and checks its exit code, its printed text
 * and the files it leaves. The helper joins environment, binary and arguments into one command and
 * folds stderr into stdout, so log lines and error messages are searched in one string. Each test
 * prepares a temporary folder with a store or content, runs the program on it, and removes the
 * folder at the end. Stores that a test fills itself are closed before the program opens the same
 * folder.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

namespace {

// What one run gave back: its exit code, and stdout and stderr together.
struct Outcome {
    int code;
    std::string output;
};

// `env` holds shell assignments that apply to this one command, such as RACE_DATA_DIR=folder.
// `args` reaches the shell unquoted, so a caller writes its own quotes to pass an empty argument
// or one with a leading space.
Outcome race(const std::string& args, const std::string& env = "") {
    // RACE_BINARY has to be a string literal macro, because it is joined to its neighbours at
    // compile time.
    const test::CommandRun run = test::runCommand(env + " " RACE_BINARY " " + args + " 2>&1");
    return {run.code, run.output};
}

}  // namespace

// Uses three data folders: a is empty, b holds a valid place in the cycle, and c holds a round
// outside its range.
TEST(Program, HeadlessRaceSceneLogsTheStoredLevel) {
    const std::string dir = test::makeTempDir("program");
    Outcome fresh = race("--headless --frames 10 --data-dir " + dir + "/a");
    EXPECT_EQ(fresh.code, 0) << fresh.output;
    // Absent keys read as 0. The newline in the searched text keeps a longer number that starts
    // with 0 from matching.
    EXPECT_NE(fresh.output.find("envir\t0\t0\n"), std::string::npos) << fresh.output;
    EXPECT_TRUE(std::filesystem::exists(dir + "/a/settings.sqlite"));

    {
        // The block ends the store's life, so its file is closed before the program opens it.
        eng::Log log;
        log.setStderr(false);
        eng::SettingsStore store(dir + "/b", log);
        store.setInt("Environnumber", 3);
        store.setInt("Roundnumber", 1);
    }
    // The folder comes from RACE_DATA_DIR here, while the other runs use --data-dir, so both ways
    // are exercised.
    Outcome stored = race("--headless --frames 10", "RACE_DATA_DIR=" + dir + "/b");
    EXPECT_EQ(stored.code, 0) << stored.output;
    EXPECT_NE(stored.output.find("envir\t3\t1\n"), std::string::npos) << stored.output;

    // A round no level has ends every race at the time limit unless it is read as the level's own.
    {
        eng::Log log;
        log.setStderr(false);
        eng::SettingsStore store(dir + "/c", log);
        // Level 5 lies at environment 5 / 4 = 1 and round 5 % 4 = 1. The stored environment
        // already agrees, so only round 7 is replaced, by 1.
        store.setInt("PlayerLevel", 5);
        store.setInt("Environnumber", 1);
        store.setInt("Roundnumber", 7);
    }
    // The run is bounded by one race instead of a frame count, so it has to play the mended round
    // to its end.
    Outcome mended = race("--headless --no-render --races 1 --data-dir " + dir + "/c");
    EXPECT_EQ(mended.code, 0) << mended.output;
    EXPECT_NE(mended.output.find("stored progress mended: Roundnumber 7 is outside 0..3, the level's own 1 is played"),
              std::string::npos)
        << mended.output;
    EXPECT_NE(mended.output.find("envir\t1\t1\n"), std::string::npos) << mended.output;
    std::filesystem::remove_all(dir);
}

// Each row gives arguments, the exit code they must lead to and a text the output must contain. In
// these rows 2 stands for refused arguments, including output paths that cannot be opened, 3 for a
// scene that does not load, 4 for a scene that outlasts its time limit, 5 for a screenshot that
// was not written, and 7 for output that opened but could not be written, which /dev/full
// provokes.
TEST(Program, ExitCodesForBadArgumentsContentThatDoesNotLoadAndMissedScreenshots) {
    const std::string dir = test::makeTempDir("program");
    const struct {
        const char* args;
        int code;
        const char* says;
    } rows[] = {
        {"--frames -3", 2, "--frames"},
        {"--no-such-option", 2, "no-such-option"},
        {"--render --no-render", 2, "excludes"},
        {"--fixed-dt nan", 2, "'nan' is not a finite number (a number from 0.0001 to 1 is needed)"},
        {"--fixed-dt 2", 2, "'2' is out of range: a number from 0.0001 to 1"},
        {"--time-limit nan", 2, "'nan' is not a finite number"},
        {"--time-limit inf", 2, "'inf' is not a finite number"},
        {"--time-limit -1", 2, "'-1' is out of range: a number above 0"},
        {"--time-limit ' 5'", 2, "' 5' is not a finite number"},
        {"--time-limit 0x10", 2, "'0x10' is not a finite number"},
        {"--races 0", 2, "'0' is out of range: a whole number from 1 to 2147483647"},
        {"--frames 1.5", 2, "'1.5' is not a whole number"},
        {"--seed -1", 2, "'-1' is out of range: a whole number from 0 to 4294967295"},
        {"--balance --levels 21", 2, "a whole number from 1 to 20"},
        {"--balance --seeds 1001", 2, "'1001' is out of range: a whole number from 1 to 1000"},
        {"--balance --workers 65", 2, "'65' is out of range: a whole number from 0 to 64"},
        {"--seeds 3", 2, "--seeds requires --balance"},
        {"--headless --workers 2", 2, "--workers requires --balance"},
        {"--balance --memory-store", 2, "excludes --memory-store"},
        {"--scene ''", 2, "an empty path names no file"},
        {"--log-file ''", 2, "an empty path names no file"},
        {"--screenshot '' --at-frame 1", 2, "an empty path names no file"},
        {"--headless --frames 1 --log-file /nonexistent-folder/race.log", 2,
         "--log-file: cannot open '/nonexistent-folder/race.log' for writing"},
        {"--headless --frames 1 --log-file /dev/full", 7, "--log-file: lines could not be written to '/dev/full'"},
        {"--headless --no-render --frames 3 --trace /dev/full", 7,
         "cannot write the trace '/dev/full': No space left on device"},
        {"--headless --no-render --frames 3 --record /dev/full", 7,
         "cannot write '/dev/full': No space left on device"},
        {"--headless --no-render --frames 3 --trace /nonexistent-folder/t.jsonl", 2,
         "cannot write the trace '/nonexistent-folder/t.jsonl': No such file or directory"},
        {"--headless --no-render --frames 3 --record /nonexistent-folder/r.json", 2,
         "cannot write '/nonexistent-folder/r.json': No such file or directory"},
        {"--headless --no-render --frames 3 --trace same.json --record same.json", 2,
         "--trace and --record name the same file 'same.json'"},
        {"--headless --no-render --frames 3 --record same.json --screenshot ./same.json --at-frame 1", 2,
         "--record and --screenshot name the same file './same.json'"},
        {"--headless --frames 1 --scene scenes/none.json", 3, "the scene 'scenes/none.json' cannot be loaded"},
        {"--headless --frames 1 --scene nowhere", 2, "--scene: no scene named 'nowhere' (the build list has menu, 2"},
        {"--headless --scene demo --time-limit 0.5", 4, "the scene 'demo' did not end within 0.5 game seconds"},
        {"--headless --scene demo --screenshot /dev/full --at-frame 2", 5, "screenshot '/dev/full' cannot be written"},
        {"--headless --scene demo --frames 3 --screenshot late.png --at-frame 10", 5,
         "screenshot 'late.png' not written: the run ended after 3 frames, before frame 10"},
        {"--headless --scene demo --no-render --screenshot none.png --at-frame 0", 5,
         "screenshot 'none.png' (frame 0) not written"},
    };
    for (const auto& r : rows) {
        // The data folder is appended to every row and shared by them, so a row must not name one
        // itself.
        Outcome run = race(std::string(r.args) + " --data-dir " + dir);
        EXPECT_EQ(run.code, r.code) << r.args << "\n" << run.output;
        EXPECT_NE(run.output.find(r.says), std::string::npos) << r.args << "\n" << run.output;
        // The largest double is about 1.79769e308, so these digits would show up if a range
        // message printed that limit in full as its upper bound.
        EXPECT_EQ(run.output.find("179769"), std::string::npos) << "an unreadable bound\n" << run.output;
    }
    // Kept out of the table because the loop adds a --data-dir of its own.
    EXPECT_EQ(race("--data-dir ''").code, 2);
    // The races' rows on a full disk: stdout to /dev/full, stderr read.
    const test::CommandRun full =
        test::runCommand(RACE_BINARY " --headless --no-render --races 1 --data-dir " + dir + "/full 2>&1 >/dev/full");
    // The shell applies redirections from left to right: stderr first joins the captured output,
    // then stdout alone moves to /dev/full. In the reverse order the message would be lost with
    // the rows.
    EXPECT_EQ(full.code, 7) << full.output;
    EXPECT_NE(full.output.find("race: the standard output could not be written"), std::string::npos) << full.output;
    std::filesystem::remove_all(dir);
}

// The game's own scenes are content: a build list without the race, or a race that does not load
// when the menu goes to it, is a content error (3) that names the file with the mistake.
TEST(Program, TheGamesOwnScenesMissingOrBrokenAreContentErrors) {
    namespace fs = std::filesystem;
    const std::string dir = test::makeTempDir("program");
    const std::string content = dir + "/content";
    fs::create_directories(content + "/scenes");
    // The real folders are linked, so the menu still finds what it uses while the build list and
    // the broken files are the test's own. The targets are made absolute because a relative link
    // is resolved from the link's folder, not from the working directory.
    for (const char* folder : {"anim", "audio", "materials", "templates"})
        fs::create_directory_symlink(fs::absolute(test::contentDir() + "/" + folder), content + "/" + folder);
    fs::create_symlink(fs::absolute(test::contentDir() + "/scenes/menu.json"), content + "/scenes/menu.json");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the program starts.
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(content + "/" + name) << text; };
    // Two files share the name broken.json: this scene points to the controller in the content
    // root, and that controller names a clip that does not exist. The expected message follows the
    // same chain back to the scene.
    write("scenes/broken.json",
          R"({"objects": [{"id": "a", "components": [{"type": "Animator", "controller": "broken.json"}]}]})");
    write("broken.json", R"({"states": [{"name": "Run", "clip": "anim/none.json"}]})");
    // The first list lacks the race scene, so the start itself fails. The second has it, and the
    // run starts in the menu, so the failure comes only when the race is loaded.
    const struct {
        const char* list;
        const char* args;
        const char* says;
    } rows[] = {
        {R"({"scenes": [{"name": "menu", "path": "scenes/menu.json"}]})", "--headless --frames 5",
         "race: build.json: no scene named '2', which the game starts with (the list has menu)"},
        {R"({"scenes": [{"name": "menu", "path": "scenes/menu.json"}, {"name": "2", "path": "scenes/broken.json"}]})",
         "--headless --scene menu --races 1",
         "broken.json: state 'Run': clip anim/none.json: file not found (used by scenes/broken.json: object 'a' "
         "component 'Animator' field 'controller')"},
    };
    for (const auto& r : rows) {
        // Replaces the previous row's build list, so the rows can share one content folder.
        write("build.json", r.list);
        Outcome run = race(std::string(r.args) + " --content-dir " + content + " --data-dir " + dir + "/data");
        EXPECT_EQ(run.code, 3) << r.args << "\n" << run.output;
        EXPECT_NE(run.output.find(r.says), std::string::npos) << r.args << "\n" << run.output;
    }
    fs::remove_all(dir);
}

TEST(Program, AStoreOfANewerVersionIsLeftAsItIsAndASaveThatCannotLandFailsTheRun) {
    const std::string dir = test::makeTempDir("program");
    {
        eng::Log log;
        log.setStderr(false);
        // The store is a temporary that closes at the end of this statement, leaving a file for
        // SQLite to open directly.
        eng::SettingsStore(dir, log).setInt("PlayerLevel", 12);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/settings.sqlite").c_str(), &db), SQLITE_OK);
    // Only the version number changes; the tables and the saved level stay as the store wrote
    // them.
    sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The bytes are taken after the version change and before the first run, so a later difference
    // can only come from the runs.
    std::ifstream in(dir + "/settings.sqlite", std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});

    // Reading only: the run plays from memory and ends well.
    Outcome look = race("--headless --frames 5 --data-dir " + dir);
    EXPECT_EQ(look.code, 0) << look.output;
    EXPECT_NE(look.output.find("a store of a newer version of the game (store version 2"), std::string::npos)
        << look.output;
    // Positioning the store is a save: it cannot land, and the run says so.
    Outcome save = race("--headless --frames 5 --level 3 --data-dir " + dir);
    // Code 6 is the failed save. The run above had nothing to save and therefore ended with 0 on
    // the same store.
    EXPECT_EQ(save.code, 6) << save.output;
    EXPECT_NE(save.output.find("race: the progress was not saved: 'PlayerLevel' went to memory only"),
              std::string::npos)
        << save.output;
    std::ifstream again(dir + "/settings.sqlite", std::ios::binary);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary file.
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(again)), {}) == before) << "the file was changed";
    // A newer store must not be handled as a damaged one, so no file here may carry that word.
    // Only the file name is searched, so the folder's own path does not matter.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    std::filesystem::remove_all(dir);
}

// Compares a run that is asked for one picture only with a run that also has --render, both at
// frame 20 of the demo.
TEST(Program, AHeadlessScreenshotEqualsTheSameFrameOfARunThatDrawsEveryFrame) {
    // The demo's figure strolls with its trail and the bar fills, so a neighbouring frame differs.
    const std::string dir = test::makeTempDir("program");
    std::string pictures[2];
    // Pass 0 writes alone.png without --render, and pass 1 writes every.png with it.
    for (int render = 0; render < 2; ++render) {
        const std::string file = dir + (render ? "/every.png" : "/alone.png");
        Outcome run = race("--headless --scene demo --screenshot " + file + " --at-frame 20 --data-dir " + dir +
                           (render ? " --render" : ""));
        EXPECT_EQ(run.code, 0) << run.output;
        std::ifstream in(file, std::ios::binary);
        pictures[render].assign(std::istreambuf_iterator<char>(in), {});
    }
    // Files that are missing would both read as empty and compare equal, so one picture must hold
    // bytes for the comparison to mean anything.
    EXPECT_FALSE(pictures[0].empty());
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the screenshots differ";
    std::filesystem::remove_all(dir);
}
