/*
 * Declares each option with the Options field it fills and the range it accepts, lets CLI11 parse
 * argv, then makes the checks that span several options. Errors from the parser and from those
 * checks leave through one catch block, which turns them into an exit code. Screenshots are
 * collected in two local lists and paired only once everything has passed.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <climits>
#include <limits>

#include "app/ArgumentRules.h"

namespace app {

// Fields are written while parsing, so o may already be changed when an exit code comes back.
std::optional<int> parseCommandLine(int argc, char** argv, Options& o) {
    constexpr double kNoLimit = std::numeric_limits<double>::infinity();
    CLI::App cli{"race: a 3D runner race across busy roads"};
    cli.add_flag("--headless", o.headless, "Run without a window (automatic when there is no display)");
    // The pointer is kept for the exclusion below. Only o.noRender is set here; o.headless is not
    // touched by this flag.
    auto* noRender = cli.add_flag("--no-render", o.noRender, "Draw nothing, not even screenshots (implies --headless)");
    // CLI11 makes an exclusion mutual, so declaring it on one of the two options is enough,
    // whatever their order on the command line.
    cli.add_flag("--render", o.render, "Headless: draw every frame, not only the frames of the screenshots")
        ->excludes(noRender);
    cli.add_flag("--autopilot", o.autopilot, "Windowed: let the autopilot play");
    cli.add_flag("--json", o.json, "Print one JSON object per race");
    cli.add_option("--scene", o.scene, "Scene to start: a build name or a content path")->check(nonEmptyPath());
    cli.add_option("--frames", o.frames, "Stop after this many frames")->check(wholeNumber(0, LONG_MAX));
    cli.add_option("--races", o.races, "Headless: races to play")->check(wholeNumber(1, INT_MAX));
    cli.add_option("--time-limit", o.raceTimeLimit, "Headless: game seconds a scene may last before the run fails")
        ->check(finiteNumber(0, kNoLimit, true));
    cli.add_option("--seed", o.seed, "Random seed")->check(wholeNumber(0, UINT_MAX));
    // The lower bound keeps the frame time above zero.
    cli.add_option("--fixed-dt", o.fixedDt, "Headless frame time in seconds")->check(finiteNumber(0.0001, 1.0));
    auto* dataDir = cli.add_option("--data-dir", o.dataDir, "Folder of the settings store")->check(nonEmptyPath());
    auto* memoryStore =
        cli.add_flag("--memory-store", o.memoryStore, "Keep the settings in memory: no store is read or written")
            ->excludes(dataDir);
    cli.add_option("--lock-wait", o.lockWait, "Seconds to wait for another game to let go of the data folder")
        ->check(finiteNumber(0, 3600));
    cli.add_option("--log-file", o.logFile, "Also write the log to this file")->check(nonEmptyPath());
    cli.add_option("--content-dir", o.contentDir, "Folder of the game content")->check(nonEmptyPath());
    auto* input =
        cli.add_option("--input", o.input, "Play an input script (JSON); the autopilot is off unless --autopilot")
            ->check(nonEmptyPath());
    // Carelessness is a way for the autopilot to steer, so it cannot be combined with a script
    // that supplies the input.
    cli.add_flag("--careless", o.careless,
                 "The autopilot plays carelessly: the stick straight ahead from the first frame, never waiting")
        ->excludes(input);
    cli.add_option("--record", o.record, "Record every input into an input script (JSON)")->check(nonEmptyPath());
    cli.add_option("--trace", o.trace, "Write one JSON line per frame: runners, cars, camera, state hash")
        ->check(nonEmptyPath());
    cli.add_option("--level", o.level, "Position the store at this level of the 20-level cycle first")
        ->check(wholeNumber(0, INT_MAX));
    auto* balance =
        cli.add_flag("--balance", o.balance,
                     "Play every level with the autopilot, careful and careless, for each seed; write balance.json/png")
            ->excludes(memoryStore);
    // This option and the next two are refused without --balance, through needs().
    cli.add_option("--seeds", o.seeds, "Balance: seeds per level (1..N)")
        ->check(wholeNumber(1, kMaxBalanceSeeds))
        ->needs(balance);
    // A count, not a level number: 5 means levels 0 to 4.
    cli.add_option("--levels", o.levels, "Balance: levels of the cycle, from level 0")
        ->check(wholeNumber(1, 20))
        ->needs(balance);
    cli.add_option("--workers", o.workers, "Balance: races at once (0: one per core, at most 8)")
        ->check(wholeNumber(0, kMaxBalanceWorkers))
        ->needs(balance);
    // Filled by repeating the options and matched by position: "--screenshot a.png --at-frame 10
    // --screenshot b.png --at-frame 20" pairs a.png with 10 and b.png with 20. CLI11 holds
    // references to both lists, so they must outlive the parse.
    std::vector<std::string> shotFiles;
    std::vector<long> shotFrames;
    cli.add_option("--screenshot", shotFiles, "Write a PNG of a frame (with --at-frame)")->check(nonEmptyPath());
    cli.add_option("--at-frame", shotFrames, "Frame of the matching --screenshot")->check(wholeNumber(0, LONG_MAX));
    try {
        // Throws for --help as well as for errors, so both end in the catch below.
        cli.parse(argc, argv);
        // The pairing loop after the try block indexes both lists by the same i and relies on this
        // check.
        if (shotFiles.size() != shotFrames.size())
            throw CLI::ValidationError("--screenshot", "each --screenshot needs one --at-frame");
        // One file read or written twice would lose one of them.
        std::vector<std::pair<std::string, std::string>> files;
        // An empty path means the option was not given, and it is left out so that two absent
        // options do not count as the same file.
        for (auto [name, path] : {std::pair{"--input", &o.input},
                                  {"--trace", &o.trace},
                                  {"--record", &o.record},
                                  {"--log-file", &o.logFile}})
            if (!path->empty()) files.emplace_back(name, *path);
        // Each screenshot is an entry of its own, so they are compared with one another as well as
        // with the files above.
        for (const auto& f : shotFiles) files.emplace_back("--screenshot", f);
        if (const std::string same = sameFile(files); !same.empty()) throw CLI::ValidationError(same);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or the error and returns 0 only for a successful end such as
        // --help; CLI11's various error codes all become kBadArguments.
        int code = cli.exit(e);
        return code == 0 ? kOk : kBadArguments;
    }
    for (size_t i = 0; i < shotFiles.size(); ++i) o.screenshots.push_back({shotFiles[i], shotFrames[i]});
    return std::nullopt;
}

}  // namespace app
