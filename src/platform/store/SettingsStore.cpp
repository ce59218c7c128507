/*
 * Stores typed settings in one SQLite table and carries on in memory when the file cannot be used.
 * The constructor runs open, which sorts a failed openFile two ways: a damaged file is moved aside
 * and replaced, while any other is left alone by keepFile, its values copied if they could be
 * read. Setters and removals then work on db_, and atomically groups them through depth_ and
 * groupFailed_. Failed writes are not thrown: they are logged and the first is held in unsaved_,
 * while fault_ says why a run fell back to memory.
 */
#include "platform/store/SettingsStore.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/core/Log.h"

namespace eng {

namespace {

// Marks a database file as ours, so that another program's SQLite file is never taken for a store.
constexpr int kApplicationId = 0x52434553;  // "RCES"
// Must equal the user_version that openFile writes into a new file; a file with a higher number is
// refused and left untouched.
constexpr int kSchemaVersion = 1;

// Owns one prepared statement and finalises it at the end of the scope. It tests false when there
// is no connection or the SQL does not prepare, and the reason then stays on the connection for
// the caller to read.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) s_ = nullptr;
    }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    sqlite3_stmt* get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }
    // An empty view may carry a null pointer, which SQLite would bind as NULL; the literal ""
    // keeps it an empty text.
    void bindText(int i, std::string_view v) {
        // Length given explicitly: any bytes round-trip, and SQLite copies them before returning.
        sqlite3_bind_text(s_, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* s_ = nullptr;
};

// SQLite's message for a failed call, with the system's own when it has one.
std::string messageOf(sqlite3* db, int rc) {
    // With a connection, the text is that of its latest call and rc plays no part, so no other
    // SQLite call may come between the failure and this one.
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (const int e = db ? sqlite3_system_errno(db) : 0; e != 0) msg += " (" + std::string(std::strerror(e)) + ")";
    return msg;
}

// What a failed call says of the file, in words that name the cause.
std::string causeOf(sqlite3* db, int rc) {
    const std::string msg = messageOf(db, rc);
    // The low byte of an extended code is its primary code: 517 & 0xff is 5, SQLITE_BUSY.
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "it is locked by another process: " + msg;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH: return "it cannot be opened for reading and writing: " + msg;
        case SQLITE_FULL: return "the disk is full: " + msg;
        case SQLITE_IOERR: return "an I/O error: " + msg;
        default: return msg;
    }
}

// The result code of a page the integrity check could not read ("... error code=N"), or 0.
int failedRead(const std::string& checkResult) {
    constexpr std::string_view kMark = "error code=";
    int worst = 0;
    // A code other than corruption wins at once: "error code=266" gives 266 & 0xff = 10,
    // SQLITE_IOERR, and is returned. A corruption code such as 11 is only remembered while the
    // search goes on.
    for (size_t at = checkResult.find(kMark); at != std::string::npos; at = checkResult.find(kMark, at + 1)) {
        const int code = std::atoi(checkResult.c_str() + at + kMark.size());
        if ((code & 0xff) != SQLITE_CORRUPT) return code;
        worst = code;
    }
    return worst;
}

// Only SQLite's own verdict that a file is no database, or a damaged one, gives the file up.
bool damaged(int rc) { return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT; }

}  // namespace

// open runs in the body because it needs log_ and busyTimeoutMs_. A file that cannot be used does
// not throw; a failure to open even the memory database does.
SettingsStore::SettingsStore(const std::string& dataDir, Log& log, int busyTimeoutMs)
    : log_(log), busyTimeoutMs_(busyTimeoutMs) {
    open(dataDir);
}

SettingsStore::~SettingsStore() { sqlite3_close_v2(db_); }

// Ends with db_ open on the file or on memory. An empty dataDir asks for memory by choice, so
// fault_ stays empty and later writes are not reported as unsaved.
void SettingsStore::open(const std::string& dataDir) {
    if (dataDir.empty()) {
        openMemory(true);
        return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    // Links on the way to the folder are the user's choice; at the store's own names none is followed.
    std::error_code ignored;
    // Links in the folder are resolved first because SQLITE_OPEN_NOFOLLOW refuses a path with a
    // link in any part of it. If that fails the result is empty, and the next line falls back to
    // dataDir.
    const fs::path dir = ec ? fs::path(dataDir) : fs::canonical(dataDir, ignored);
    path_ = ((dir.empty() ? fs::path(dataDir) : dir) / "settings.sqlite").string();
    if (ec) {
        fault_ = "the folder '" + dataDir + "' cannot be made (" + ec.message() + ")";
        log_.error("settings store: " + fault_ + "; this run keeps its settings in memory only");
        openMemory(true);
        return;
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string name = path_ + suffix;
        // symlink_status looks at the link itself, not its target. A name that does not exist
        // passes, as SQLite will create it.
        const fs::file_status st = fs::symlink_status(name, ec);
        if (fs::exists(st) && !fs::is_regular_file(st)) {
            keepFile("'" + name + "' is not a regular file (a link, a folder or a device)", false);
            return;
        }
    }
    Attempt first = openFile();
    if (first.result == Attempt::Open) return;
    if (first.result == Attempt::Keep) {
        keepFile(first.why, first.readable);
        return;
    }
    const std::string moved = moveAside();
    Attempt fresh;
    // Tried again only after a move; otherwise the same bad file would still be at path_.
    if (!moved.empty()) fresh = openFile();
    if (fresh.result == Attempt::Open) {
        log_.error("settings store: '" + path_ + "' is not a readable store (" + first.why + "); moved it aside to '" +
                   moved + "' and started a fresh store");
        return;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
    fault_ = "'" + path_ + "' is not a readable store (" + first.why + ")" +
             (moved.empty() ? std::string(" and cannot be moved aside")
                            : "; moved it aside to '" + moved + "' and a fresh one cannot be made (" + fresh.why + ")");
    log_.error("settings store: " + fault_ + "; this run keeps its settings in memory only");
    openMemory(true);
}

// Makes one attempt at path_ and reports it as Open, Keep or Damaged. The checks run from the
// header to the contents and then to ownership and version, so the file is not changed before it
// is known to be empty or a store of ours.
SettingsStore::Attempt SettingsStore::openFile() {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    Attempt a;
    // Builds the result of a failed step. The cause is read before the connection closes, since
    // the message lives there. Passing SQLITE_OK with a text always gives Keep. Once readable is
    // set the connection stays open, so that keepFile can copy from it.
    auto fail = [&](int rc, std::string why = {}) {
        a.result = damaged(rc) ? Attempt::Damaged : Attempt::Keep;
        a.why = why.empty() ? causeOf(db_, rc) : std::move(why);
        if (!a.readable) {
            // A Stmt in the calling scope may still be alive here; sqlite3_close_v2 accepts that
            // and frees the connection when the last statement is finalised.
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
        return a;
    };
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs_);

    // Reading the schema reads the header: garbage fails here.
    int tables = 0;
    {
        Stmt s(db_, "SELECT count(*) FROM sqlite_master");
        if (!s) return fail(sqlite3_extended_errcode(db_));
        rc = sqlite3_step(s.get());
        if (rc != SQLITE_ROW) return fail(rc);
        tables = sqlite3_column_int(s.get(), 0);
    }
    // A truncated or damaged file can still have a readable first page.
    {
        Stmt s(db_, "PRAGMA quick_check(8)");
        if (!s) return fail(sqlite3_extended_errcode(db_));
        std::string result;
        // A sound file gives the single row "ok"; otherwise up to eight problems are joined with
        // "; ".
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
            result += (result.empty() ? "" : "; ") + std::string(text ? text : "");
        }
        if (rc != SQLITE_DONE) return fail(rc);
        if (result != "ok") {
            // A page the check could not read for an I/O error says nothing of the file.
            if (const int code = failedRead(result); code != 0 && (code & 0xff) != SQLITE_CORRUPT)
                return fail(code, "an I/O error while checking it: " + result);
            return fail(SQLITE_CORRUPT, "damaged: " + result);
        }
    }
    // Returns -1 when the value cannot be read. That matches neither the zeros of an empty file
    // nor our own numbers, so such a file is kept, not initialised.
    auto pragmaInt = [&](const char* sql) {
        Stmt s(db_, sql);
        return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : -1;
    };
    const int appId = pragmaInt("PRAGMA application_id");
    const int version = pragmaInt("PRAGMA user_version");
    // All three must be zero before anything is written. The table and both numbers are set in one
    // transaction, so a file never has one without the others; the application id in the SQL is
    // kApplicationId in decimal.
    if (tables == 0 && appId == 0 && version == 0) {
        // A new or empty file: it becomes the store.
        rc = sqlite3_exec(
            db_,
            "BEGIN IMMEDIATE;"
            "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
            "PRAGMA application_id = 1380140371;"
            "PRAGMA user_version = 1;"
            "COMMIT;",
            nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            // readable is still false, so fail closes the connection, which rolls back a
            // transaction left open.
            Attempt kept = fail(rc);
            return kept;
        }
    } else if (appId != kApplicationId) {
        return fail(SQLITE_OK, "an SQLite database of another program (application id " + std::to_string(appId) + ")");
    } else if (version > kSchemaVersion) {
        return fail(SQLITE_OK, "a store of a newer version of the game (store version " + std::to_string(version) +
                                   ", this one knows " + std::to_string(kSchemaVersion) +
                                   "), which is never downgraded");
    } else if (version != kSchemaVersion) {
        return fail(SQLITE_OK, "an unknown store version " + std::to_string(version));
    } else {
        Stmt s(db_, "SELECT group_concat(name, ',') FROM pragma_table_info('settings')");
        std::string columns;
        if (s && sqlite3_step(s.get()) == SQLITE_ROW && sqlite3_column_text(s.get(), 0))
            columns = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        if (columns != "key,kind,value") return fail(SQLITE_OK, "its settings table has an unknown layout");
    }
    // From here the file is a store of ours that could be read.
    a.readable = true;
    // SQLite may open a file read-only although writing was asked for, so success at opening does
    // not prove that it can be written.
    if (sqlite3_db_readonly(db_, "main") == 1)
        return fail(SQLITE_READONLY, "it can be read but not written (no permission to write it)");
    // Write-ahead log with FULL sync: a commit is on disk when it returns, and a reader in another
    // process never holds a save up (only another writer does, for at most the busy bound).
    {
        Stmt s(db_, "PRAGMA journal_mode = WAL");
        if (!s) return fail(sqlite3_extended_errcode(db_));
        rc = sqlite3_step(s.get());
        if (rc != SQLITE_ROW) return fail(rc);
    }
    rc = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    a.result = Attempt::Open;
    inMemory_ = false;
    return a;
}

// Replaces the current connection with an empty memory database. withTable is false only when a
// backup is about to supply the table.
void SettingsStore::openMemory(bool withTable) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    inMemory_ = true;
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw std::runtime_error("settings store: SQLite cannot open a database in memory");
    if (withTable)
        exec("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID");
}

// Leaves the file alone and moves this run to memory. When readable is true, db_ must still be
// open on the file, as it is the source of the copy.
void SettingsStore::keepFile(const std::string& why, bool readable) {
    sqlite3* file = readable ? db_ : nullptr;
    if (!readable) sqlite3_close_v2(db_);
    // Cleared so that openMemory does not close the connection now held in file.
    db_ = nullptr;
    openMemory(file == nullptr);
    bool copied = false;
    if (file) {
        // The player plays on from the file's values; nothing goes back to it.
        if (sqlite3_backup* b = sqlite3_backup_init(db_, "main", file, "main")) {
            // -1 copies all pages in one step, and only SQLITE_DONE means that the copy is
            // complete.
            copied = sqlite3_backup_step(b, -1) == SQLITE_DONE;
            // finish stands left of && so that it runs, and frees the backup, even after a failed
            // step.
            copied = sqlite3_backup_finish(b) == SQLITE_OK && copied;
        }
        sqlite3_close_v2(file);
        // A failed copy may have left part of the data or no table, so memory starts again with an
        // empty one.
        if (!copied) openMemory(true);
    }
    fault_ = "'" + path_ + "' is left as it is: " + why;
    log_.error("settings store: " + fault_ + "; this run keeps its settings in memory only" +
               (copied ? ", starting from the file's values" : ""));
}

// Renames the bad file to the first free number and returns the new name, or an empty string if it
// cannot. With "settings.sqlite.corrupt-1" taken, it becomes "settings.sqlite.corrupt-2".
std::string SettingsStore::moveAside() {
    // Closed before the rename: Windows refuses to rename a file that SQLite holds open, and
    // elsewhere the connection would follow the moved file.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int n = 1; n < 100000; ++n) {
        std::string target = path_ + ".corrupt-" + std::to_string(n);
        if (fs::exists(target, ec) || fs::exists(target + "-journal", ec) || fs::exists(target + "-wal", ec)) continue;
        fs::rename(path_, target, ec);
        if (ec) return {};
        // A journal left beside a bad file belongs to it, never to the fresh store.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            if (fs::exists(path_ + suffix, ec)) fs::rename(path_ + suffix, target + suffix, ec);
        return target;
    }
    return {};
}

// Drops the result; steps whose failure matters, such as BEGIN and COMMIT, call sqlite3_exec
// directly.
void SettingsStore::exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

// Must follow the failed call directly, as it reads the connection's last error. Each failure is
// logged, but unsaved_ keeps the first.
void SettingsStore::writeFailed(std::string_view what) {
    const std::string line = std::string(what) + " (" + messageOf(db_, sqlite3_extended_errcode(db_)) + ")";
    log_.error("settings store: cannot save " + line);
    if (unsaved_.empty()) unsaved_ = line;
}

// A write to memory succeeds, yet is lost at exit. This notes the first one when a fault forced
// memory use, and does nothing when memory was chosen.
void SettingsStore::wroteToMemory(std::string_view what) {
    if (fault_.empty() || !unsaved_.empty()) return;
    unsaved_ = std::string(what) + " went to memory only, for " + fault_;
}

// Outside a group, each call commits by itself. The key is the primary key, so a new value
// replaces the old one whatever its kind: after setInt("a", 1) and setString("a", "x"),
// getInt("a", 0) gives 0. bindValue must fill parameter 3.
void SettingsStore::write(std::string_view key, Kind kind, const std::function<void(sqlite3_stmt*)>& bindValue) {
    // The group will be rolled back anyway, so the rest of its writes are skipped.
    if (depth_ > 0 && groupFailed_) return;
    Stmt s(db_, "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1, ?2, ?3)");
    bool ok = static_cast<bool>(s);
    if (ok) {
        s.bindText(1, key);
        sqlite3_bind_int(s.get(), 2, static_cast<int>(kind));
        bindValue(s.get());
        ok = sqlite3_step(s.get()) == SQLITE_DONE;
    }
    if (!ok) {
        writeFailed("'" + std::string(key) + "'");
        if (depth_ > 0) groupFailed_ = true;
    } else if (depth_ == 0) {
        wroteToMemory("'" + std::string(key) + "'");
    }
}

// The literal 1 must agree with the number that write stores for Kind::Int; the float and text
// getters depend on 2 and 3 in the same way.
std::optional<int64_t> SettingsStore::findInt(std::string_view key) const {
    Stmt s(db_, "SELECT value FROM settings WHERE key = ?1 AND kind = 1");
    if (!s) return std::nullopt;
    s.bindText(1, key);
    if (sqlite3_step(s.get()) != SQLITE_ROW || sqlite3_column_type(s.get(), 0) != SQLITE_INTEGER) return std::nullopt;
    return sqlite3_column_int64(s.get(), 0);
}

int32_t SettingsStore::getInt(std::string_view key, int32_t def) const {
    const std::optional<int64_t> v = findInt(key);
    // A stored value outside 32 bits, such as 2147483648, gives def instead of wrapping round.
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return def;
    return static_cast<int32_t>(*v);
}

void SettingsStore::setInt(std::string_view key, int32_t value) {
    write(key, Kind::Int, [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 3, value); });
}

float SettingsStore::getFloat(std::string_view key, float def) const {
    Stmt s(db_, "SELECT value FROM settings WHERE key = ?1 AND kind = 2");
    if (!s) return def;
    s.bindText(1, key);
    if (sqlite3_step(s.get()) != SQLITE_ROW) return def;
    return static_cast<float>(sqlite3_column_double(s.get(), 0));
}

void SettingsStore::setFloat(std::string_view key, float value) {
    // Widening to double is exact, so a finite float reads back unchanged.
    write(key, Kind::Float, [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, static_cast<double>(value)); });
}

std::string SettingsStore::getString(std::string_view key, std::string_view def) const {
    Stmt s(db_, "SELECT value FROM settings WHERE key = ?1 AND kind = 3");
    if (!s) return std::string(def);
    s.bindText(1, key);
    if (sqlite3_step(s.get()) != SQLITE_ROW) return std::string(def);
    // Read as bytes with a length, so a text with zero bytes inside is not cut short. A stored
    // empty text gives a null pointer here and returns as "", not as def.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s.get(), 0));
    int n = sqlite3_column_bytes(s.get(), 0);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    write(key, Kind::Text, [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 3, value.empty() ? "" : value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

// Ignores the kind, so it can be true for a key whose getInt still returns its default.
bool SettingsStore::has(std::string_view key) const {
    Stmt s(db_, "SELECT 1 FROM settings WHERE key = ?1");
    if (!s) return false;
    s.bindText(1, key);
    return sqlite3_step(s.get()) == SQLITE_ROW;
}

// Removing a key that does not exist counts as success. Failure and group handling match write.
void SettingsStore::remove(std::string_view key) {
    if (depth_ > 0 && groupFailed_) return;
    Stmt s(db_, "DELETE FROM settings WHERE key = ?1");
    bool ok = static_cast<bool>(s);
    if (ok) {
        s.bindText(1, key);
        ok = sqlite3_step(s.get()) == SQLITE_DONE;
    }
    if (!ok) {
        writeFailed("the removal of '" + std::string(key) + "'");
        if (depth_ > 0) groupFailed_ = true;
    } else if (depth_ == 0) {
        wroteToMemory("the removal of '" + std::string(key) + "'");
    }
}

void SettingsStore::clear() {
    if (depth_ > 0 && groupFailed_) return;
    if (sqlite3_exec(db_, "DELETE FROM settings", nullptr, nullptr, nullptr) != SQLITE_OK) {
        writeFailed("the removal of every key");
        if (depth_ > 0) groupFailed_ = true;
    } else if (depth_ == 0) {
        wroteToMemory("the removal of every key");
    }
}

// Runs f so that its writes are saved together or not at all. If a is set and then b fails, a
// later write to c is skipped and the rollback undoes a. When the group cannot begin, f still runs
// but its writes do nothing.
void SettingsStore::atomically(const std::function<void()>& f) {
    if (depth_ > 0) {
        // A nested call joins the outer group and has no rollback of its own, so only the
        // outermost call commits.
        f();
        return;
    }
    // IMMEDIATE takes the write lock now, so the group cannot fail half-way for want of it.
    groupFailed_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK;
    if (groupFailed_) writeFailed("a group of settings");
    bool began = !groupFailed_;
    depth_ = 1;
    try {
        f();
    } catch (...) {
        // The state is reset before the exception goes on, or later single writes would be taken
        // for part of a group.
        depth_ = 0;
        if (began) exec("ROLLBACK");
        groupFailed_ = false;
        throw;
    }
    depth_ = 0;
    if (began) {
        if (groupFailed_) {
            exec("ROLLBACK");
        } else if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            writeFailed("a group of settings");
            // A failed COMMIT can leave the transaction open. The error is reported first, because
            // ROLLBACK would replace the message.
            exec("ROLLBACK");
        } else {
            wroteToMemory("a group of settings");
        }
    }
    groupFailed_ = false;
}

}  // namespace eng
