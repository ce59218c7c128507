#pragma once
// The persistent key-value settings store: integers, floats and text under string keys, in one
// SQLite file `<dataDir>/settings.sqlite`. Every write is durable when it returns; a group of
// writes made inside atomically() lands as one. A file that is not a readable store is moved
// aside and a fresh store is used; a file another process holds locked is left alone and the run
// uses a store in memory. Either way one log line says so and the game goes on.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Subsystem.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class Log;

class SettingsStore : public Subsystem {
public:
    /// Opens (or creates) the store in dataDir; an empty dataDir gives a store in memory.
    /// busyTimeoutMs is how long a lock held by another process is waited for.
    SettingsStore(const std::string& dataDir, Log& log, int busyTimeoutMs = 2000);
    ~SettingsStore() override;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// The integer under key, or def when the key is absent or holds another kind.
    int32_t getInt(std::string_view key, int32_t def = 0) const;
    void setInt(std::string_view key, int32_t value);
    /// The float under key, or def when the key is absent or holds another kind.
    float getFloat(std::string_view key, float def = 0) const;
    void setFloat(std::string_view key, float value);
    /// The text under key, or def when the key is absent or holds another kind.
    std::string getString(std::string_view key, std::string_view def = {}) const;
    void setString(std::string_view key, std::string_view value);
    /// Whether the key holds a value of any kind.
    bool has(std::string_view key) const;
    /// Removes the key (nothing when absent).
    void remove(std::string_view key);
    /// Removes every key.
    void clear();

    /// Runs f with every write inside it as one group: all of them land, or (when f throws, which
    /// is passed on) none. Groups may nest; the outermost one commits.
    void atomically(const std::function<void()>& f);

    /// Full path of the database file (empty for a store in memory).
    const std::string& path() const { return path_; }
    /// True when the run keeps its settings in memory only.
    bool inMemory() const { return inMemory_; }

private:
    enum class Kind : int { Int = 1, Float = 2, Text = 3 };
    void open(const std::string& dataDir);
    bool openFile(std::string& why, bool& locked);
    void openMemory();
    std::string moveAside();
    void write(std::string_view key, Kind kind, const std::function<void(sqlite3_stmt*)>& bindValue);
    void exec(const char* sql);
    void writeFailed(std::string_view what);

    Log& log_;
    int busyTimeoutMs_;
    std::string path_;
    bool inMemory_ = false;
    sqlite3* db_ = nullptr;
    int depth_ = 0;
    bool groupFailed_ = false;
};

}  // namespace eng
