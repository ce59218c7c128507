#pragma once
// The program's command line. Its parser (CLI11) is compiled in CommandLine.cpp alone, so that
// editing the program's other sources never recompiles it.
#include <optional>

#include "app/Options.h"

namespace app {

/// Reads argv into options. After --help, or on a value the options refuse (said on stderr), the
/// exit code to end with; nothing when the program should run.
std::optional<int> parseCommandLine(int argc, char** argv, Options& options);

}  // namespace app
