#pragma once
// The persistent key-value settings store: integers, floats and text under string keys, in one
// SQLite file `<dataDir>/settings.sqlite` (write-ahead log, full sync). Every write is durable when
// it returns; a group of writes made inside atomically() lands as one. Another process reading
// the file never holds a save up; one writing it is waited for up to the busy bound.
//
// The player's progress is never given up for a fault that may pass. Opening, reading and saving
// are tried again (a few times, within a fraction of a second) when they fail for an I/O error,
// and a warning says so when a second try worked. A file is moved aside (and a fresh store made)
// only when it is proven damaged: SQLite finds it no database, or its integrity check lists the
// damage, on two opens in a row that met no I/O error; setAside() then tells the program. An empty
// file is simply used. Anything else (an I/O error that stays, no permission, a lock, a store of a
// newer version or of another program, anything but a regular file at the store's names) leaves the
// file as it is and the run keeps its settings in memory, with the file's values when they could be
// read. A value that cannot be read stops every later save of the run, so that nothing read as
// absent is ever written back over the player's progress. One log line names each cause, and
// unsaved() tells the program that its writes were lost.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Subsystem.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class Log;

class SettingsStore : public Subsystem {
public:
    /// What the store holds under a key that should hold an integer.
    struct StoredInt {
        bool present = false;          // the key holds something
        std::optional<int64_t> value;  // an integer (64 bits, as stored)
        std::string held;              // otherwise what it holds: "a text", "a real number 7.5", "NULL"...
    };

    /// Opens (or creates) the store in dataDir; an empty dataDir gives a store in memory.
    /// busyTimeoutMs is how long a write lock held by another process is waited for.
    SettingsStore(const std::string& dataDir, Log& log, int busyTimeoutMs = 5000);
    ~SettingsStore() override;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// The integer under key, or def when the key is absent, holds another kind or a value that
    /// does not fit 32 bits.
    int32_t getInt(std::string_view key, int32_t def = 0) const;
    /// The integer under key as stored, or what the key holds instead.
    StoredInt findInt(std::string_view key) const;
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

    /// Folds the write-ahead log into the file and closes it (the destructor does the same
    /// silently); a warning names a failure, and the file is then read whole at the next open.
    /// Nothing can be read or saved afterwards.
    void close();

    /// Full path of the database file (empty for a store in memory by choice).
    const std::string& path() const { return path_; }
    /// True when the run keeps its settings in memory only.
    bool inMemory() const { return inMemory_; }
    /// Why a store asked for in a folder keeps its settings in memory (empty when it does not).
    const std::string& fault() const { return fault_; }
    /// Whether a write did not reach the file: it failed, was refused after a failed read, or went
    /// to memory for want of the file.
    bool unsaved() const { return !unsaved_.empty(); }
    /// What the first such write was, and why it was lost.
    const std::string& unsavedReason() const { return unsaved_; }
    /// Where a damaged store was moved (empty when none was): the progress it held is not played.
    const std::string& setAside() const { return setAside_; }

private:
    enum class Kind : int { Int = 1, Float = 2, Text = 3 };
    /// One write of a group, kept so that a group a passing fault failed can be made again.
    struct Change {
        enum class Op { Set, Remove, Clear } op = Op::Set;
        std::string key;
        Kind kind = Kind::Int;
        std::variant<int64_t, double, std::string> value;
    };
    /// How one attempt to open the file ended.
    struct Attempt {
        enum Result { Open, Passing, Damaged, Keep } result = Keep;
        std::string why;
        bool readable = false;  // the file is ours and its rows can be copied
    };
    void open(const std::string& dataDir);
    /// Opens the file, again while it fails for a fault that may pass; sets it aside when proven damaged.
    void openFile();
    Attempt tryOpen();
    Attempt failed(Attempt a, int rc, std::string why = {});
    /// The steps of an attempt; each returns true to go on, or false with `a` set.
    bool connect(Attempt& a);
    bool checkIntegrity(Attempt& a);
    bool checkIdentity(Attempt& a);
    bool createSchema(Attempt& a);
    bool useWriteAheadLog(Attempt& a);
    /// Moves the damaged file aside and starts a fresh one.
    void replaceDamaged(const std::string& why);
    /// A fresh database in memory, with the settings table when withTable.
    void openMemory(bool withTable);
    /// Runs from memory for `why`, the file left as it is; keeps the file's rows when readable.
    void keepFile(const std::string& why, bool readable);
    std::string moveAside();

    /// Runs a one-row query on key, again while it fails for a fault that may pass; `row` sees the
    /// row when there is one. False after a read that failed for good (reported, saves stop).
    bool query(const char* sql, std::string_view key, const std::function<void(sqlite3_stmt*)>& row) const;
    static std::string nameOf(const Change& c);
    void change(Change c);
    /// Makes the changes as one transaction, again while a fault that may pass fails it, and
    /// reports a failure; rc and why are those of a first try made already (SQLITE_OK: none).
    void land(const std::vector<Change>& changes, const std::string& what, int rc = 0, std::string why = {});
    /// One change inside the open transaction; SQLITE_OK or the failure.
    int apply(const Change& c);
    void rollback();
    int exec(const char* sql);
    /// A write landed: notes it when it went to memory for want of the file, and has the
    /// file saved where the platform keeps files in memory (a browser page).
    void wroteToMemory(std::string_view what);
    void saved();

    Log& log_;
    int busyTimeoutMs_;
    std::string path_;
    bool inMemory_ = false;
    std::string fault_;
    std::string unsaved_;
    mutable std::string readFault_;  // a value that could not be read: every later save is refused
    std::string setAside_;
    sqlite3* db_ = nullptr;
    int depth_ = 0;
    std::vector<Change> group_;  // the open group's changes, made again when a fault failed the group
    int groupRc_ = 0;            // the open group's first failure (SQLITE_OK: none)
    std::string groupWhy_;
};

}  // namespace eng
