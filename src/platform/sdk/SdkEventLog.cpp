/*
 * Keeps each event in memory and, when there is a path, also appends it to that file as a line of
 * JSON. Queries search this run's memory, while readFile parses a file on its own.
 */
#include "platform/sdk/SdkEventLog.h"

#include <fstream>

namespace eng {

SdkEventLog::SdkEventLog(std::string path) : path_(std::move(path)) {}

void SdkEventLog::record(const std::string& sdk, const std::string& name, long frame, nlohmann::json fields) {
    nlohmann::json e = {{"sdk", sdk}, {"event", name}, {"frame", frame}};
    // A field named "sdk", "event" or "frame" replaces the value set above.
    for (auto& [k, v] : fields.items()) e[k] = v;
    events_.push_back(e);
    if (path_.empty()) return;
    // One line in one write, so that a run killed at any moment leaves whole lines.
    std::ofstream out(path_, std::ios::app);
    out << e.dump() + '\n';
    // Closing flushes the buffer, so the test below sees failed writes as well as a failed open.
    // Only the first failure is kept.
    out.close();
    if (!out && writeError_.empty()) writeError_ = "cannot append an event to '" + path_ + "'";
}

std::vector<nlohmann::json> SdkEventLog::events(const std::string& sdk, const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : events_)
        if (e.value("sdk", "") == sdk && e.value("event", "") == name) out.push_back(e);
    return out;
}

std::vector<nlohmann::json> SdkEventLog::readFile(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // With exceptions off, a broken or empty line gives a discarded value. A file that cannot
        // be opened gives an empty result.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) out.push_back(std::move(j));
    }
    return out;
}

}  // namespace eng
