#pragma once
// Checks of the command line's values, with messages a person reads: a number must be finite and
// inside its range (said in plain figures), a path must not be empty.
#include <CLI/CLI.hpp>

namespace app {

/// A finite number from lo to hi (hi: infinity for no upper bound); loOpen excludes lo itself.
CLI::Validator finiteNumber(double lo, double hi, bool loOpen = false);
/// A whole number from lo to hi.
CLI::Validator wholeNumber(long long lo, long long hi);
/// A path that is not empty.
CLI::Validator nonEmptyPath();

}  // namespace app
