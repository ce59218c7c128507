#pragma once
// Checks of the command line's values, with messages a person reads: a number must be finite and
// inside its range (said in plain figures), a path must not be empty.
#include <CLI/CLI.hpp>

#include <string>
#include <utility>
#include <vector>

namespace app {

/// A finite number from lo to hi (hi: infinity for no upper bound); loOpen excludes lo itself.
CLI::Validator finiteNumber(double lo, double hi, bool loOpen = false);
/// A whole number from lo to hi.
CLI::Validator wholeNumber(long long lo, long long hi);
/// A path that is not empty.
CLI::Validator nonEmptyPath();

/// Two of the named files (option, path) that are the same file, as "--a and --b name the same
/// file 'path'", or empty. Devices and pipes may be named twice.
std::string sameFile(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace app
