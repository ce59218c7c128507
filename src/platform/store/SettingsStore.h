#pragma once
// The persistent key-value settings store: integers, floats and text under string keys, in one
// SQLite file `<dataDir>/settings.sqlite` (write-ahead log, full sync). Every write is durable when
// it returns; a group of writes made inside atomically() lands as one. Another process reading
// the file never holds a save up; one writing it is waited for up to the busy bound.
//
// The player's progress is never given up for a fault that may pass. Only a file that SQLite
// itself finds is not a database, or damaged, is moved aside (and a fresh store made); an empty
// file is simply used. Anything else (an I/O error, no permission, a lock, a store of a newer
// version or of another program, anything but a regular file at the store's names) leaves the
// file as it is and the run keeps its settings in memory, with the file's values when it could be
// read. One log line names the cause, and unsaved() tells the program that its writes were lost.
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
    /// busyTimeoutMs is how long a write lock held by another process is waited for.
    SettingsStore(const std::string& dataDir, Log& log, int busyTimeoutMs = 5000);
    ~SettingsStore() override;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// The integer under key, or def when the key is absent, holds another kind or a value that
    /// does not fit 32 bits.
    int32_t getInt(std::string_view key, int32_t def = 0) const;
    /// The integer under key as stored (64 bits), or nothing when absent or of another kind.
    std::optional<int64_t> findInt(std::string_view key) const;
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

    /// Full path of the database file (empty for a store in memory by choice).
    const std::string& path() const { return path_; }
    /// True when the run keeps its settings in memory only.
    bool inMemory() const { return inMemory_; }
    /// Why a store asked for in a folder keeps its settings in memory (empty when it does not).
    const std::string& fault() const { return fault_; }
    /// Whether a write did not reach the file: it failed, or went to memory for want of the file.
    bool unsaved() const { return !unsaved_.empty(); }
    /// What the first such write was, and why it was lost.
    const std::string& unsavedReason() const { return unsaved_; }

private:
    enum class Kind : int { Int = 1, Float = 2, Text = 3 };
    /// How one attempt to open the file ended.
    struct Attempt {
        enum Result { Open, Damaged, Keep } result = Keep;
        std::string why;
        bool readable = false;  // the file is ours and its rows can be copied
    };
    void open(const std::string& dataDir);
    Attempt openFile();
    /// A fresh database in memory, with the settings table when withTable.
    void openMemory(bool withTable);
    /// Runs from memory for `why`, the file left as it is; keeps the file's rows when readable.
    void keepFile(const std::string& why, bool readable);
    std::string moveAside();
    void write(std::string_view key, Kind kind, const std::function<void(sqlite3_stmt*)>& bindValue);
    void exec(const char* sql);
    void writeFailed(std::string_view what);
    void wroteToMemory(std::string_view what);

    Log& log_;
    int busyTimeoutMs_;
    std::string path_;
    bool inMemory_ = false;
    std::string fault_;
    std::string unsaved_;
    sqlite3* db_ = nullptr;
    int depth_ = 0;
    bool groupFailed_ = false;
};

}  // namespace eng
