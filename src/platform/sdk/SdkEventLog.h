#pragma once
// The local record of what the SDK layers did (initialisations, app activations), one JSON
// object per line in a file under the data folder, so that runs can be tested and inspected.
// Secrets (tokens, keys) are never written here.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class SdkEventLog {
public:
    /// Appends to the file at path; an empty path keeps the events in memory only.
    explicit SdkEventLog(std::string path);

    /// Records one event: {"sdk": sdk, "event": name, "frame": frame, ...fields}.
    void record(const std::string& sdk, const std::string& name, long frame,
                nlohmann::json fields = nlohmann::json::object());
    /// Events recorded by this run, oldest first.
    const std::vector<nlohmann::json>& events() const { return events_; }
    /// Events of this run with this sdk and name.
    std::vector<nlohmann::json> events(const std::string& sdk, const std::string& name) const;
    /// Every event in the file (earlier runs too); lines that are not JSON are skipped.
    static std::vector<nlohmann::json> readFile(const std::string& path);
    const std::string& path() const { return path_; }
    /// Why an event could not be appended to the file (empty when every one was).
    const std::string& writeError() const { return writeError_; }

private:
    std::string path_;
    std::string writeError_;
    std::vector<nlohmann::json> events_;
};

}  // namespace eng
