/*
 * Measures how hard each level is by playing it many times, with care and carelessly, in child
 * processes of this same program. The run goes from playing to summarising, then to a printed
 * table, a JSON file and a chart drawn from that JSON by a Python script; the first step that
 * fails ends it with its exit code. Races finish in whatever order the children end and are sorted
 * before anything is computed from them. Both waiting loops, for the races and for the chart, look
 * for a stop signal on each pass and then end their children through the same routine.
 */
#include "app/BalanceReport.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/ChildProcess.h"
#include "app/StopSignals.h"
#include "platform/core/AtomicFile.h"

#ifndef RACE_TOOLS_DIR
// Used when the build does not define the folder; a non-empty environment variable of the same
// name takes precedence in drawChart.
#define RACE_TOOLS_DIR "tools"
#endif

namespace app {

namespace fs = std::filesystem;

namespace {

// Takes a copy, because sorting would reorder the caller's list. An even count averages the middle
// two: 1, 2, 3, 4 gives 2.5.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

BalanceReport::Outcome outcomeOf(const std::vector<const BalanceReport::Race*>& races) {
    BalanceReport::Outcome o;
    o.races = static_cast<int>(races.size());
    // No races leaves the outcome as constructed and keeps the divisions below from dividing by
    // zero.
    if (races.empty()) return o;
    std::vector<double> seconds;
    int hits = 0;
    for (const auto* r : races) {
        o.wins += r->win ? 1 : 0;
        hits += r->hits;
        // Lost races count towards the median too, not just wins.
        seconds.push_back(r->seconds);
    }
    o.winRate = 100.0 * o.wins / o.races;
    o.medianSeconds = median(seconds);
    o.hitsPerRace = static_cast<double>(hits) / o.races;
    return o;
}

}  // namespace

BalanceReport::BalanceReport(const Options& options, std::string dataDir)
    : options_(options), dataDir_(std::move(dataDir)) {}

std::vector<BalanceReport::Level> BalanceReport::summarise(const std::vector<Race>& races) {
    // Holds pointers into `races`, which must stay unchanged until the outcomes are computed.
    // Index 0 is the careful list and 1 the careless one; the map's order makes the levels come
    // out ascending.
    std::map<int, std::array<std::vector<const Race*>, 2>> byLevel;
    for (const Race& r : races) byLevel[r.level][r.careless ? 1 : 0].push_back(&r);
    std::vector<Level> out;
    for (const auto& [level, lists] : byLevel) {
        Level l;
        l.level = level;
        l.environment = cyclePlace(level).environment;
        l.round = cyclePlace(level).round;
        l.careful = outcomeOf(lists[0]);
        l.careless = outcomeOf(lists[1]);
        out.push_back(l);
    }
    return out;
}

std::string BalanceReport::table(const std::vector<Level>& levels) {
    std::string out =
        "level  environment  round  races  wins  win%  median-s  hits/race  careless-win%  careless-s  careless-hits\n";
    // A row takes 108 characters at the widths below, so there is room for some figures to outgrow
    // their columns; snprintf cuts off anything beyond the buffer.
    char line[160];
    for (const Level& l : levels) {
        std::snprintf(line, sizeof line, "%5d  %11d  %5d  %5d  %4d  %4.0f  %8.1f  %9.2f  %13.0f  %10.1f  %13.2f\n",
                      l.level, l.environment, l.round, l.careful.races, l.careful.wins, l.careful.winRate,
                      l.careful.medianSeconds, l.careful.hitsPerRace, l.careless.winRate, l.careless.medianSeconds,
                      l.careless.hitsPerRace);
        out += line;
    }
    return out;
}

/// One race being played in a child process.
struct BalanceReport::Running {
    Race race;
    std::unique_ptr<ChildProcess> child;
};

// Fills `races` with the finished races and returns kOk, kRuntimeError once one could not be
// started or read, or a stop signal's exit code.
int BalanceReport::play(std::vector<Race>& races) {
    std::error_code ec;
    // The link gives the running executable's path whatever name or working directory it was
    // started with, so the children run the same program.
    exe_ = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) {
        std::fprintf(stderr, "race: balance: cannot find the program itself: %s\n", ec.message().c_str());
        return kRuntimeError;
    }
    // Every level and seed twice: with care, then carelessly.
    const size_t seeds = static_cast<size_t>(options_.seeds);
    const size_t total = 2 * static_cast<size_t>(options_.levels) * seeds;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Without a worker count it takes one per core up to eight: 4 cores give 4 at a time, 16 give
    // 8.
    const size_t width = options_.workers > 0 ? static_cast<size_t>(options_.workers) : std::min(cores, 8u);
    std::vector<Running> running;
    size_t next = 0;
    bool ok = true;
    // After a failure no new race starts, but the loop goes on until those already running have
    // ended and been collected.
    while ((ok && next < total) || !running.empty()) {
        if (const int signal = StopSignals::received())
            return stopped(
                signal, running,
                "after " + std::to_string(races.size()) + " of " + std::to_string(total) + " races; nothing written");
        while (ok && next < total && running.size() < width) {
            Race r;
            // The index counts seeds fastest, then the careless flag, then the level. With 10
            // seeds, index 37 is level 37 / 20 = 1, careless because 37 / 10 = 3 is odd, and seed
            // 37 % 10 + 1 = 8.
            r.level = static_cast<int>(next / (2 * seeds));
            r.careless = next / seeds % 2 == 1;
            r.seed = static_cast<unsigned>(next % seeds) + 1;
            ++next;
            auto child = startRace(r);
            if (!child) {
                ok = false;
                break;
            }
            running.push_back({r, std::move(child)});
        }
        waitForOutput(running);
        // The iterator advances here or through erase, never both, so removing a finished child
        // skips no neighbour.
        for (auto it = running.begin(); it != running.end();) {
            if (it->child->drain()) {
                ++it;
                continue;
            }
            // collect stands before `ok` so that it runs even after an earlier failure: each ended
            // child is still waited for and its own error printed.
            ok = collect(it->race, *it->child) && ok;
            if (ok) races.push_back(it->race);
            it = running.erase(it);
        }
    }
    // The finishing order depends on timing. Level, careless flag and seed together are unique to
    // a race, so the sorted order is the same for any number of workers.
    std::sort(races.begin(), races.end(), [](const Race& a, const Race& b) {
        return std::tie(a.level, a.careless, a.seed) < std::tie(b.level, b.careless, b.seed);
    });
    return ok ? kOk : kRuntimeError;
}

// Returns null after printing the reason when the child cannot be started. The arguments ask for
// one headless race with its result as JSON, which collect reads.
std::unique_ptr<ChildProcess> BalanceReport::startRace(const Race& r) const {
    // Its settings stay in memory: a race leaves no file behind, whatever ends it.
    std::vector<std::string> args = {exe_,
                                     "--headless",
                                     "--no-render",
                                     "--json",
                                     "--races",
                                     "1",
                                     "--seed",
                                     std::to_string(r.seed),
                                     "--level",
                                     std::to_string(r.level),
                                     "--memory-store",
                                     "--time-limit",
                                     std::to_string(options_.raceTimeLimit)};
    if (!options_.contentDir.empty()) args.insert(args.end(), {"--content-dir", options_.contentDir});
    if (r.careless) args.push_back("--careless");
    std::string error;
    auto child = ChildProcess::start(args, 0, false, error);
    if (!child) std::fprintf(stderr, "race: balance: %s\n", error.c_str());
    return child;
}

// Fills in the result from the child's exit code and the first line of its output. A non-zero
// code, malformed JSON or a missing key all end in the catch, which prints the child's log; `r`
// may then be half filled, and play drops it.
bool BalanceReport::collect(Race& r, ChildProcess& child) {
    const int code = child.wait();
    const std::string& out = child.out();
    try {
        if (code != 0) throw std::runtime_error("exit code " + std::to_string(code));
        // Without a newline find returns npos, and substr then takes the whole output.
        const auto j = nlohmann::json::parse(out.substr(0, out.find('\n')));
        r.win = j.at("outcome") == "win";
        r.seconds = j.at("seconds").get<double>();
        r.hits = j.at("hits").get<int>();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "race: balance: level %d seed %u%s failed (%s); its log:\n%s", r.level, r.seed,
                     r.careless ? " (careless)" : "", e.what(), child.err().c_str());
        return false;
    }
}

// Sleeps until a child has output or closes a stream. The poll results are not looked at, since
// the callers drain each child afterwards anyway.
void BalanceReport::waitForOutput(const std::vector<Running>& running) {
    std::vector<pollfd> fds;
    for (const Running& r : running)
        for (const int fd : {r.child->outFd(), r.child->errFd()})
            if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    // Bounded, so that a stop signal that came just before the wait is seen soon.
    ::poll(fds.data(), fds.size(), 100);
}

// Ends the children in two stages, politely and then by force, and returns the signal's exit code;
// `when` completes the printed sentence.
int BalanceReport::stopped(int signal, std::vector<Running>& running, const std::string& when) {
    // A negative pid addresses the whole process group with that id, so processes a child started
    // in its group get the signal as well.
    for (const Running& r : running) ::kill(-r.child->pid(), SIGTERM);
    // Each race finishes its frame and ends; one that does not within two seconds is killed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The deadline is shared, so the wait is about two seconds in total and not per child.
    // Draining goes on meanwhile, because a child blocked on a full pipe could not finish.
    for (const Running& r : running)
        while (r.child->drain() && std::chrono::steady_clock::now() < deadline) waitForOutput(running);
    for (const Running& r : running) ::kill(-r.child->pid(), SIGKILL);
    running.clear();
    std::fprintf(stderr, "race: balance: stopped by %s %s\n", StopSignals::name(signal).c_str(), when.c_str());
    return StopSignals::exitCode(signal);
}

// Writes one row per level with both ways of playing, each holding its summary and its single
// races. The runs keep the order of `races`, which play sorted by seed within a level. Returns
// false after printing the error.
bool BalanceReport::writeJson(const std::string& file, const std::vector<Race>& races,
                              const std::vector<Level>& levels) const {
    nlohmann::json j;
    j["seeds"] = options_.seeds;
    j["levels"] = nlohmann::json::array();
    for (const Level& l : levels) {
        nlohmann::json row = {{"level", l.level}, {"environment", l.environment}, {"round", l.round}};
        for (const bool careless : {false, true}) {
            const Outcome& o = careless ? l.careless : l.careful;
            nlohmann::json runs = nlohmann::json::array();
            for (const Race& r : races)
                if (r.level == l.level && r.careless == careless)
                    runs.push_back({{"seed", r.seed}, {"win", r.win}, {"seconds", r.seconds}, {"hits", r.hits}});
            row[careless ? "careless" : "careful"] = {{"races", o.races},
                                                      {"wins", o.wins},
                                                      {"winRate", o.winRate},
                                                      {"medianSeconds", o.medianSeconds},
                                                      {"hitsPerRace", o.hitsPerRace},
                                                      {"runs", runs}};
        }
        j["levels"].push_back(row);
    }
    const std::string error = eng::AtomicFile::writeWhole(file, j.dump(1) + "\n");
    if (!error.empty()) std::fprintf(stderr, "race: balance: %s\n", error.c_str());
    return error.empty();
}

// Runs the Python script on the finished JSON file, so writeJson must have succeeded first. A
// failure gives kOutputFailed, a stop signal its own exit code.
int BalanceReport::drawChart(const std::string& json, const std::string& png) const {
    const char* env = std::getenv("RACE_TOOLS_DIR");
    const std::string script = (fs::path(env && *env ? env : RACE_TOOLS_DIR) / "balance_chart.py").string();
    // Debian's interpreter, which has Debian's matplotlib, unless told otherwise.
    const char* python = std::getenv("RACE_PYTHON");
    std::string interpreter = python && *python                ? python
                              : fs::exists("/usr/bin/python3") ? "/usr/bin/python3"
                                                               : "python3";
    // Drawn into a file of its own, which replaces the chart only once it is whole.
    eng::AtomicFile chart(png);
    // Carries either the chart file's error or, if that opened, the one from starting the child;
    // in both cases `child` is null and one message serves.
    std::string error = chart.error();
    std::unique_ptr<ChildProcess> child;
    if (chart.ok()) child = ChildProcess::start({interpreter, script, json, chart.writingPath()}, 0, true, error);
    if (!child) {
        std::fprintf(stderr, "race: balance: the chart was not drawn: %s\n", error.c_str());
        return kOutputFailed;
    }
    // A list of one, with an empty race, lets the chart's child share waitForOutput and stopped
    // with the races.
    std::vector<Running> drawing;
    drawing.push_back({Race{}, std::move(child)});
    while (drawing.front().child->drain()) {
        if (const int signal = StopSignals::received()) return stopped(signal, drawing, "while drawing the chart");
        waitForOutput(drawing);
    }
    // The order matters: commit is reached only when the script ended with code 0, so a failed
    // drawing does not replace an existing chart.
    if (drawing.front().child->wait() != 0 || !chart.commit()) {
        std::fprintf(stderr, "race: balance: the chart was not drawn (%s %s): %s\n%s", interpreter.c_str(),
                     script.c_str(), chart.error().c_str(), drawing.front().child->err().c_str());
        return kOutputFailed;
    }
    return kOk;
}

// Progress and errors go to stderr, which leaves `out` with the table alone.
int BalanceReport::run(std::FILE* out) {
    const auto began = std::chrono::steady_clock::now();
    std::vector<Race> races;
    if (const int code = play(races); code != kOk) return code;
    const std::vector<Level> levels = summarise(races);
    const std::string text = table(levels);
    // Printed and flushed before any file is written, so the figures are still shown when the JSON
    // or the chart fails.
    std::fputs(text.c_str(), out);
    std::fflush(out);
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    const std::string json = (fs::path(dataDir_) / "balance.json").string();
    const std::string png = (fs::path(dataDir_) / "balance.png").string();
    if (!writeJson(json, races, levels)) return kOutputFailed;
    if (const int code = drawChart(json, png); code != kOk) return code;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::fprintf(stderr, "race: balance: %zu races in %.1f s; wrote %s and %s\n", races.size(), secs, json.c_str(),
                 png.c_str());
    return kOk;
}

}  // namespace app
