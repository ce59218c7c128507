/*
 * Formats one finished race, as plain text lines or as a single JSON object, from values already
 * gathered in the report.
 */
#include "app/RaceReport.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace app {

std::string RaceReport::text() const {
    char line[160];
    std::snprintf(line, sizeof line, "race %d  level %d  environment %d  round %d  %s  %.1f s\n", race, level,
                  environment, round, win ? "win" : "loss", seconds);
    std::string out = line;
    // The rank printed is just the row's position, so the order of the rows decides it.
    for (size_t i = 0; i < rows.size(); ++i)
        out += std::to_string(i + 1) + "  " + rows[i].name + "  " + rows[i].distance + "\n";
    return out;
}

std::string RaceReport::json() const {
    nlohmann::json j;
    j["race"] = race;
    j["level"] = level;
    j["environment"] = environment;
    j["round"] = round;
    j["outcome"] = win ? "win" : "loss";
    // The same one decimal as the text form, so both forms agree on every race.
    char tenths[32];
    // Formatting first and reading the text back reuses the text form's rounding: 61.27 becomes
    // "61.3" and then the number 61.3.
    std::snprintf(tenths, sizeof tenths, "%.1f", seconds);
    j["seconds"] = std::strtod(tenths, nullptr);
    j["hits"] = hits;
    j["state"] = state;
    j["rows"] = nlohmann::json::array();
    for (const auto& r : rows) j["rows"].push_back({{"name", r.name}, {"distance", r.distance}});
    return j.dump() + "\n";
}

}  // namespace app
