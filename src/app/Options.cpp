/*
 * Picks the default data folder from the first environment variable that is set and not empty, or
 * else a folder relative to the working directory.
 */
#include "app/Options.h"

#include <cstdlib>

namespace app {

std::string defaultDataDir() {
    if (const char* d = std::getenv("RACE_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/race";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/race";
    return ".race-data";
}

}  // namespace app
