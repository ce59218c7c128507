/*
 * Carries a balance run from child processes to a chart. run() lets play() fill a list of races,
 * has summarise() turn them into rows and table() print those, then stores races and rows as JSON,
 * which drawChart() hands to a Python script. A step that fails ends the run with kRuntimeError,
 * so the later ones can count on its result. Children report back only through their output files
 * and exit codes, and a single thread starts and collects them, so the job list and the process
 * table need no lock.
 */
#include "app/BalanceReport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

// POSIX leaves this declaration to the program. Passing it on gives each child the parent's
// environment.
extern char** environ;

#ifndef RACE_TOOLS_DIR
#define RACE_TOOLS_DIR "tools"
#endif

namespace app {

namespace fs = std::filesystem;

namespace {

/// Starts `argv[0]` with stdout and stderr sent to files; the process id, or -1.
pid_t spawn(const std::vector<std::string>& args, const std::string& out, const std::string& err, bool search) {
    // The spawn call wants a null-terminated array of plain pointers. These borrow the strings in
    // args, which outlive the call.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens take place in the child, so the parent's own stdout and stderr stay as they are.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // With search a bare name such as "python3" is looked up on PATH; without it the path is taken
    // as given. Both calls return an error number, with 0 for success, and don't report through
    // errno.
    const int rc = search ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                          : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// A child ended by a signal gets 128 plus the signal number, as in a shell: signal 9 gives 137. It
// therefore never passes for a success.
int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// A file that can't be opened reads as an empty string. For a race result that then fails in the
// JSON parser, which collect() handles.
std::string readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Takes a copy because it sorts. An even count averages the middle two: 12, 18, 14, 20 gives (14 +
// 18) / 2 = 16.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

BalanceReport::BalanceReport(const Options& options, std::string dataDir)
    : options_(options), dataDir_(std::move(dataDir)) {}

std::vector<BalanceReport::Level> BalanceReport::summarise(const std::vector<Race>& races) {
    // The map's order gives the rows their level order. The pointers refer into races, so nothing
    // is copied.
    std::map<int, std::vector<const Race*>> byLevel;
    for (const Race& r : races) byLevel[r.level].push_back(&r);
    std::vector<Level> out;
    for (const auto& [level, list] : byLevel) {
        Level l;
        l.level = level;
        l.environment = cyclePlace(level).environment;
        l.round = cyclePlace(level).round;
        l.races = static_cast<int>(list.size());
        std::vector<double> seconds;
        int hits = 0;
        for (const Race* r : list) {
            l.wins += r->win ? 1 : 0;
            hits += r->hits;
            seconds.push_back(r->seconds);
        }
        // A level gets a row only if it has a race, so the divisor is at least 1. Three wins in
        // four races give 75.
        l.winRate = 100.0 * l.wins / l.races;
        l.medianSeconds = median(seconds);
        l.hitsPerRace = static_cast<double>(hits) / l.races;
        out.push_back(l);
    }
    return out;
}

std::string BalanceReport::table(const std::vector<Level>& levels) {
    std::string out = "level  environment  round  races  wins  win%  median-s  hits/race\n";
    // The column widths match the header's words, and a usual row takes 66 characters. snprintf
    // would cut a longer one at the buffer's end.
    char line[128];
    for (const Level& l : levels) {
        std::snprintf(line, sizeof line, "%5d  %11d  %5d  %5d  %4d  %4.0f  %8.1f  %9.2f\n", l.level, l.environment,
                      l.round, l.races, l.wins, l.winRate, l.medianSeconds, l.hitsPerRace);
        out += line;
    }
    return out;
}

bool BalanceReport::play(std::vector<Race>& races) {
    std::error_code ec;
    // The link names the running binary, so the children are the same build whatever the working
    // directory is.
    const std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) {
        std::fprintf(stderr, "race: balance: cannot find the program itself: %s\n", ec.message().c_str());
        return false;
    }
    // The process id keeps reports running side by side apart. A leftover folder of the same name
    // is cleared first.
    const fs::path scratch = fs::temp_directory_path() / ("race-balance-" + std::to_string(::getpid()));
    fs::remove_all(scratch, ec);
    struct Job {
        Race race;
        fs::path dir;
    };
    // Jobs are known by their index, level by level with seeds from 1: with 3 seeds, job 3 is
    // level 1, seed 1.
    std::vector<Job> jobs;
    for (int level = 0; level < options_.levels; ++level)
        for (int s = 1; s <= options_.seeds; ++s) {
            Job j;
            j.race.level = level;
            j.race.seed = static_cast<unsigned>(s);
            j.dir = scratch / (std::to_string(level) + "-" + std::to_string(s));
            jobs.push_back(j);
        }
    // hardware_concurrency() may return 0 when the count is unknown. Without a workers option the
    // width stops at 8, so 16 cores give 8 and 4 give 4; an explicit number is not capped.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t width = options_.workers > 0 ? static_cast<size_t>(options_.workers) : std::min(cores, 8u);
    std::map<pid_t, size_t> running;
    size_t next = 0;
    bool ok = true;
    // A bad exit code, unreadable JSON and a missing key all end in the one catch. It leaves the
    // race out of the list and clears ok, which stops further starts.
    auto collect = [&](size_t i, int code) {
        Job& j = jobs[i];
        const std::string out = readFile((j.dir / "race.json").string());
        try {
            if (code != 0) throw std::runtime_error("exit code " + std::to_string(code));
            // Parses the first line only; without a line break find() gives npos and substr()
            // takes the whole text.
            const auto r = nlohmann::json::parse(out.substr(0, out.find('\n')));
            j.race.win = r.at("outcome") == "win";
            j.race.seconds = r.at("seconds").get<double>();
            j.race.hits = r.at("hits").get<int>();
            races.push_back(j.race);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "race: balance: level %d seed %u failed (%s); its log: %s\n", j.race.level,
                         j.race.seed, e.what(), (j.dir / "log.txt").c_str());
            ok = false;
        }
    };
    // After a failure no new race starts, but the loop goes on until the running ones have been
    // waited for.
    while ((next < jobs.size() && ok) || !running.empty()) {
        while (ok && next < jobs.size() && running.size() < width) {
            Job& j = jobs[next];
            fs::create_directories(j.dir, ec);
            std::vector<std::string> args = {exe,
                                             "--headless",
                                             "--no-render",
                                             "--json",
                                             "--races",
                                             "1",
                                             "--seed",
                                             std::to_string(j.race.seed),
                                             "--level",
                                             std::to_string(j.race.level),
                                             "--data-dir",
                                             j.dir.string(),
                                             "--time-limit",
                                             std::to_string(options_.raceTimeLimit)};
            if (!options_.contentDir.empty()) args.insert(args.end(), {"--content-dir", options_.contentDir});
            const pid_t pid = spawn(args, (j.dir / "race.json").string(), (j.dir / "log.txt").string(), false);
            if (pid < 0) {
                std::fprintf(stderr, "race: balance: cannot start %s\n", exe.c_str());
                ok = false;
                break;
            }
            running[pid] = next++;
        }
        if (running.empty()) break;
        int status = 0;
        // Takes whichever child ends first, so one slow race doesn't keep the other slots empty.
        const pid_t pid = ::waitpid(-1, &status, 0);
        auto it = running.find(pid);
        if (it == running.end()) continue;
        const size_t i = it->second;
        running.erase(it);
        collect(i, exitCodeOf(status));
    }
    // After a failure the folder stays, because the message printed for a failed race points to a
    // log inside it.
    if (ok) fs::remove_all(scratch, ec);
    // Races finish in varying order; sorting by level, then seed, gives the JSON a fixed one.
    std::sort(races.begin(), races.end(),
              [](const Race& a, const Race& b) { return a.level != b.level ? a.level < b.level : a.seed < b.seed; });
    return ok;
}

bool BalanceReport::writeJson(const std::string& file, const std::vector<Race>& races,
                              const std::vector<Level>& levels) const {
    nlohmann::json j;
    j["seeds"] = options_.seeds;
    j["levels"] = nlohmann::json::array();
    for (const Level& l : levels) {
        nlohmann::json row = {{"level", l.level},
                              {"environment", l.environment},
                              {"round", l.round},
                              {"races", l.races},
                              {"wins", l.wins},
                              {"winRate", l.winRate},
                              {"medianSeconds", l.medianSeconds},
                              {"hitsPerRace", l.hitsPerRace},
                              {"runs", nlohmann::json::array()}};
        for (const Race& r : races)
            if (r.level == l.level)
                row["runs"].push_back({{"seed", r.seed}, {"win", r.win}, {"seconds", r.seconds}, {"hits", r.hits}});
        j["levels"].push_back(row);
    }
    std::ofstream out(file, std::ios::trunc);
    out << j.dump(1) << "\n";
    // Flushing before the test brings out errors that buffered output would still hide, such as a
    // full disk.
    return static_cast<bool>(out.flush());
}

bool BalanceReport::drawChart(const std::string& json, const std::string& png) const {
    // The environment variable wins over the path built in, and an empty one counts as unset.
    const char* env = std::getenv("RACE_TOOLS_DIR");
    const std::string script = (fs::path(env && *env ? env : RACE_TOOLS_DIR) / "balance_chart.py").string();
    const std::string log = png + ".log";
    // Debian's interpreter, which has Debian's matplotlib, unless told otherwise.
    const char* python = std::getenv("RACE_PYTHON");
    std::string interpreter = python && *python                ? python
                              : fs::exists("/usr/bin/python3") ? "/usr/bin/python3"
                                                               : "python3";
    const pid_t pid = spawn({interpreter, script, json, png}, log, log, true);
    int status = 0;
    // The order of the tests matters: with a pid of -1 waitpid() would wait for any child, so a
    // failed spawn has to be caught first.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || exitCodeOf(status) != 0) {
        std::fprintf(stderr, "race: balance: the chart was not drawn (%s %s):\n%s", interpreter.c_str(), script.c_str(),
                     readFile(log).c_str());
        return false;
    }
    std::error_code ec;
    fs::remove(log, ec);
    return true;
}

int BalanceReport::run(std::FILE* out) {
    const auto began = std::chrono::steady_clock::now();
    std::vector<Race> races;
    if (!play(races)) return kRuntimeError;
    const std::vector<Level> levels = summarise(races);
    const std::string text = table(levels);
    // The table goes out before any file is written, so the numbers are there even if the JSON or
    // the chart fails.
    std::fputs(text.c_str(), out);
    std::fflush(out);
    std::error_code ec;
    // The error code isn't looked at here: without a usable folder writeJson() fails and reports
    // it.
    fs::create_directories(dataDir_, ec);
    const std::string json = (fs::path(dataDir_) / "balance.json").string();
    const std::string png = (fs::path(dataDir_) / "balance.png").string();
    if (!writeJson(json, races, levels)) {
        std::fprintf(stderr, "race: balance: cannot write %s\n", json.c_str());
        return kRuntimeError;
    }
    if (!drawChart(json, png)) return kRuntimeError;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::fprintf(stderr, "race: balance: %zu races in %.1f s; wrote %s and %s\n", races.size(), secs, json.c_str(),
                 png.c_str());
    return kOk;
}

}  // namespace app
