#include "platform/store/SettingsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <thread>

#include "platform/core/Log.h"

namespace eng {

namespace {

// Marks a database file as ours, so that another program's SQLite file is never taken for a store.
constexpr int kApplicationId = 0x52434553;  // "RCES"
constexpr int kSchemaVersion = 1;
// Tries of an open, a read or a save that a fault that may pass failed; the waits between them
// double from 1 ms (31 ms in all).
constexpr int kAttempts = 6;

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

int primary(int rc) { return rc & 0xff; }

// SQLite's message for a failed call, with the system's own when it has one.
std::string messageOf(sqlite3* db, int rc) {
    std::string msg = db && sqlite3_extended_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (const int e = db ? sqlite3_system_errno(db) : 0; e != 0) msg += " (" + std::string(std::strerror(e)) + ")";
    return msg;
}

// What a failed call says of the file, in words that name the cause.
std::string causeOf(sqlite3* db, int rc) {
    const std::string msg = messageOf(db, rc);
    switch (primary(rc)) {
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
    for (size_t at = checkResult.find(kMark); at != std::string::npos; at = checkResult.find(kMark, at + 1)) {
        const int code = std::atoi(checkResult.c_str() + at + kMark.size());
        if (primary(code) != SQLITE_CORRUPT) return code;
        worst = code;
    }
    return worst;
}

// SQLite's verdict that a file is no database, or a damaged one; on its own it proves nothing,
// since a read the disk failed can end in the same words.
bool damaged(int rc) { return primary(rc) == SQLITE_NOTADB || primary(rc) == SQLITE_CORRUPT; }

// A fault that may pass: an I/O error, a full disk.
bool passing(int rc) { return primary(rc) == SQLITE_IOERR || primary(rc) == SQLITE_FULL; }

void pause(int attempt) { std::this_thread::sleep_for(std::chrono::milliseconds(1 << attempt)); }

// What a key holds that is not an integer, in words.
std::string heldAt(sqlite3_stmt* s, int kind, int type) {
    if (type == SQLITE_NULL) return "NULL";
    if (kind == 2) return "a float";
    if (kind == 3) return "a text";
    if (kind != 1) return "a value of unknown kind " + std::to_string(kind);
    char buf[48];
    switch (type) {
        case SQLITE_FLOAT:
            std::snprintf(buf, sizeof buf, "a real number %.9g", sqlite3_column_double(s, 1));
            return buf;
        case SQLITE_TEXT: return "a text";
        default: return "a blob";
    }
}

// The store's schema, read in one statement so that a file another process is making is seen
// before or after, never half made.
struct Identity {
    int tables = 0, appId = 0, version = 0;
    std::string columns;
    bool empty() const { return tables == 0 && appId == 0 && version == 0; }
};

int readIdentity(sqlite3* db, Identity& id) {
    Stmt s(db,
           "SELECT (SELECT count(*) FROM sqlite_master), (SELECT application_id FROM pragma_application_id),"
           " (SELECT user_version FROM pragma_user_version),"
           " (SELECT group_concat(name, ',') FROM pragma_table_info('settings'))");
    if (!s) return sqlite3_extended_errcode(db);
    const int rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) return rc;
    id.tables = sqlite3_column_int(s.get(), 0);
    id.appId = sqlite3_column_int(s.get(), 1);
    id.version = sqlite3_column_int(s.get(), 2);
    const auto* columns = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 3));
    id.columns = columns ? columns : "";
    return SQLITE_OK;
}

}  // namespace

// open runs in the body because it needs log_ and busyTimeoutMs_. A file that cannot be used does
// not throw; a failure to open even the memory database does.
SettingsStore::SettingsStore(const std::string& dataDir, Log& log, int busyTimeoutMs)
    : log_(log), busyTimeoutMs_(busyTimeoutMs) {
    open(dataDir);
}

SettingsStore::~SettingsStore() { sqlite3_close_v2(db_); }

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
        const fs::file_status st = fs::symlink_status(name, ec);
        if (fs::exists(st) && !fs::is_regular_file(st)) {
            keepFile("'" + name + "' is not a regular file (a link, a folder or a device)", false);
            return;
        }
    }
    openFile();
}

void SettingsStore::openFile() {
    std::vector<Attempt> tries;
    for (int i = 0; i < kAttempts; ++i) {
        if (i > 0) pause(i - 1);
        Attempt a = tryOpen();
        if (a.result == Attempt::Open) {
            if (i > 0)
                log_.warning("settings store: opening '" + path_ + "' failed (" + tries.back().why +
                             ") and worked when tried again");
            return;
        }
        if (a.result == Attempt::Keep) {
            keepFile(a.why, a.readable);
            return;
        }
        tries.push_back(std::move(a));
        // The same damage on two opens in a row that met no I/O error is the file's own.
        const size_t n = tries.size();
        if (n >= 2 && tries[n - 1].result == Attempt::Damaged && tries[n - 2].result == Attempt::Damaged &&
            tries[n - 1].why == tries[n - 2].why) {
            replaceDamaged(tries.back().why);
            return;
        }
    }
    keepFile(tries.back().why + " (on each of " + std::to_string(kAttempts) + " tries)", tries.back().readable);
}

SettingsStore::Attempt SettingsStore::tryOpen() {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    Attempt a;
    if (!connect(a) || !checkIntegrity(a) || !checkIdentity(a) || !useWriteAheadLog(a)) return a;
    a.result = Attempt::Open;
    inMemory_ = false;
    return a;
}

SettingsStore::Attempt SettingsStore::failed(Attempt a, int rc, std::string why) {
    a.result = damaged(rc) ? Attempt::Damaged : passing(rc) ? Attempt::Passing : Attempt::Keep;
    a.why = why.empty() ? causeOf(db_, rc) : std::move(why);
    if (!a.readable) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    return a;
}

bool SettingsStore::connect(Attempt& a) {
    const int rc = sqlite3_open_v2(path_.c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        a = failed(a, rc);
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    return true;
}

// Reading the schema reads the header, so garbage fails here; a truncated or damaged file can
// still have a readable first page, which the check looks past. A page it could not read for an
// I/O error says nothing of the file.
bool SettingsStore::checkIntegrity(Attempt& a) {
    Stmt s(db_, "PRAGMA quick_check(8)");
    if (!s) {
        a = failed(a, sqlite3_extended_errcode(db_));
        return false;
    }
    std::string result;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        std::string line = text ? text : "";
        std::replace(line.begin(), line.end(), '\n', ' ');
        result += (result.empty() ? "" : "; ") + line;
    }
    if (const int code = failedRead(result); code != 0 && !damaged(code))
        a = failed(a, code, "an I/O error while checking it: " + result);
    else if (rc != SQLITE_DONE) a = failed(a, rc);
    else if (result != "ok") a = failed(a, SQLITE_CORRUPT, "damaged: " + result);
    else return true;
    return false;
}

bool SettingsStore::checkIdentity(Attempt& a) {
    Identity id;
    int rc = readIdentity(db_, id);
    if (rc == SQLITE_OK && id.empty()) {
        if (!createSchema(a)) return false;
        rc = readIdentity(db_, id);
    }
    if (rc != SQLITE_OK) a = failed(a, rc);
    else if (id.appId != kApplicationId)
        a = failed(a, SQLITE_OK,
                   "an SQLite database of another program (application id " + std::to_string(id.appId) + ")");
    else if (id.version > kSchemaVersion)
        a = failed(a, SQLITE_OK,
                   "a store of a newer version of the game (store version " + std::to_string(id.version) +
                       ", this one knows " + std::to_string(kSchemaVersion) + "), which is never downgraded");
    else if (id.version != kSchemaVersion)
        a = failed(a, SQLITE_OK, "an unknown store version " + std::to_string(id.version));
    else if (id.columns != "key,kind,value") a = failed(a, SQLITE_OK, "its settings table has an unknown layout");
    else {
        // From here the file is a store of ours that could be read.
        a.readable = true;
        if (sqlite3_db_readonly(db_, "main") != 1) return true;
        a = failed(a, SQLITE_READONLY, "it can be read but not written (no permission to write it)");
    }
    return false;
}

// A new or empty file becomes the store. Another process may be making it at the same moment, so
// the write lock is taken first and the file looked at again under it.
bool SettingsStore::createSchema(Attempt& a) {
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    Identity id;
    if (rc == SQLITE_OK) rc = readIdentity(db_, id);
    if (rc == SQLITE_OK && id.empty())
        rc = sqlite3_exec(
            db_,
            "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
            "PRAGMA application_id = 1380140371;"
            "PRAGMA user_version = 1;",
            nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    const std::string why = causeOf(db_, rc);
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    a = failed(a, rc, why);
    return false;
}

// Write-ahead log with FULL sync: a commit is on disk when it returns, and a reader in another
// process never holds a save up (only another writer does, for at most the busy bound).
bool SettingsStore::useWriteAheadLog(Attempt& a) {
    // Switching a new store to the log needs it alone, which SQLite does not wait for: another
    // process opening it at the same moment is waited for here, up to the busy bound.
    int rc = SQLITE_BUSY;
    std::string mode;
    for (int waited = 0; primary(rc) == SQLITE_BUSY && waited <= busyTimeoutMs_; waited += 5) {
        if (waited > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Stmt s(db_, "PRAGMA journal_mode = WAL");
        rc = s ? sqlite3_step(s.get()) : sqlite3_extended_errcode(db_);
        const auto* text = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)) : nullptr;
        mode = text ? text : "";
        // The switch is finished when the statement is reset, which can fail on its own.
        if (rc == SQLITE_ROW) {
            if (const int reset = sqlite3_reset(s.get()); reset != SQLITE_OK) rc = reset;
        }
    }
    // A switch that a fault failed answers with the mode the file kept, and no error.
    if (rc == SQLITE_ROW && mode != "wal") {
        a = failed(a, SQLITE_IOERR,
                   "the write-ahead log could not be switched on (the file stays in " + mode + " mode)");
        return false;
    }
    if (rc == SQLITE_ROW) rc = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    a = failed(a, rc);
    return false;
}

void SettingsStore::replaceDamaged(const std::string& why) {
    const std::string moved = moveAside();
    Attempt fresh;
    if (!moved.empty()) fresh = tryOpen();
    setAside_ = moved;
    if (fresh.result == Attempt::Open) {
        log_.error("settings store: '" + path_ + "' is not a readable store (" + why + "); moved it aside to '" +
                   moved + "' and started a fresh store");
        return;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
    fault_ = "'" + path_ + "' is not a readable store (" + why + ")" +
             (moved.empty() ? std::string(" and cannot be moved aside")
                            : "; moved it aside to '" + moved + "' and a fresh one cannot be made (" + fresh.why + ")");
    log_.error("settings store: " + fault_ + "; this run keeps its settings in memory only");
    openMemory(true);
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

void SettingsStore::close() {
    if (!db_) return;
    if (!inMemory_) {
        // The log's pages go into the file now, while a failure can still be said; the log is safe
        // on disk either way and is read at the next open.
        const int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (rc != SQLITE_OK && primary(rc) != SQLITE_BUSY)
            log_.warning("settings store: the write-ahead log of '" + path_ + "' could not be folded into it (" +
                         messageOf(db_, rc) + "); it stays beside the store, which reads it at the next start");
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reads

bool SettingsStore::query(const char* sql, std::string_view key, const std::function<void(sqlite3_stmt*)>& row) const {
    if (!db_) return false;
    int rc = SQLITE_OK;
    std::string firstWhy;
    // Once a read has failed for good, the disk is not waited for again.
    const int attempts = readFault_.empty() ? kAttempts : 1;
    for (int i = 0; i < attempts; ++i) {
        if (i > 0) pause(i - 1);
        Stmt s(db_, sql);
        if (s) {
            s.bindText(1, key);
            rc = sqlite3_step(s.get());
            if (rc == SQLITE_ROW) row(s.get());
            if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
                if (i > 0)
                    log_.warning("settings store: reading '" + std::string(key) + "' failed (" + firstWhy +
                                 ") and worked when tried again");
                return true;
            }
        } else {
            rc = sqlite3_extended_errcode(db_);
        }
        if (firstWhy.empty()) firstWhy = messageOf(db_, rc);
        // SQLite may call a page the disk failed to give damaged: that is tried again too.
        if (!passing(rc) && !damaged(rc)) break;
    }
    if (readFault_.empty()) {
        readFault_ = "'" + std::string(key) + "' could not be read (" + firstWhy + ")";
        log_.error("settings store: " + readFault_ +
                   "; this run saves nothing more, so that no value read as absent is written over the stored ones");
    }
    return false;
}

SettingsStore::StoredInt SettingsStore::findInt(std::string_view key) const {
    StoredInt out;
    query("SELECT kind, value FROM settings WHERE key = ?1", key, [&](sqlite3_stmt* s) {
        out.present = true;
        const int kind = sqlite3_column_int(s, 0);
        const int type = sqlite3_column_type(s, 1);
        if (kind == static_cast<int>(Kind::Int) && type == SQLITE_INTEGER) out.value = sqlite3_column_int64(s, 1);
        else out.held = heldAt(s, kind, type);
    });
    return out;
}

int32_t SettingsStore::getInt(std::string_view key, int32_t def) const {
    const std::optional<int64_t> v = findInt(key).value;
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return def;
    return static_cast<int32_t>(*v);
}

float SettingsStore::getFloat(std::string_view key, float def) const {
    float out = def;
    query("SELECT value FROM settings WHERE key = ?1 AND kind = 2", key,
          [&](sqlite3_stmt* s) { out = static_cast<float>(sqlite3_column_double(s, 0)); });
    return out;
}

std::string SettingsStore::getString(std::string_view key, std::string_view def) const {
    std::string out(def);
    query("SELECT value FROM settings WHERE key = ?1 AND kind = 3", key, [&](sqlite3_stmt* s) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, 0));
        const int n = sqlite3_column_bytes(s, 0);
        out = p ? std::string(p, static_cast<size_t>(n)) : std::string();
    });
    return out;
}

bool SettingsStore::has(std::string_view key) const {
    bool found = false;
    query("SELECT 1 FROM settings WHERE key = ?1", key, [&](sqlite3_stmt*) { found = true; });
    return found;
}

// ---------------------------------------------------------------------------------------------
// Writes

void SettingsStore::setInt(std::string_view key, int32_t value) {
    change({Change::Op::Set, std::string(key), Kind::Int, int64_t{value}});
}

void SettingsStore::setFloat(std::string_view key, float value) {
    change({Change::Op::Set, std::string(key), Kind::Float, static_cast<double>(value)});
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    change({Change::Op::Set, std::string(key), Kind::Text, std::string(value)});
}

void SettingsStore::remove(std::string_view key) { change({Change::Op::Remove, std::string(key), Kind::Int, {}}); }

void SettingsStore::clear() { change({Change::Op::Clear, {}, Kind::Int, {}}); }

std::string SettingsStore::nameOf(const Change& c) {
    switch (c.op) {
        case Change::Op::Set: return "'" + c.key + "'";
        case Change::Op::Remove: return "the removal of '" + c.key + "'";
        case Change::Op::Clear: break;
    }
    return "the removal of every key";
}

void SettingsStore::change(Change c) {
    if (depth_ == 0) {
        land({c}, nameOf(c));
        return;
    }
    // After a failed change the transaction may be gone: the rest would each land on their own.
    if (groupRc_ == SQLITE_OK && readFault_.empty()) {
        if (const int rc = apply(c); rc != SQLITE_OK) {
            groupRc_ = rc;
            groupWhy_ = messageOf(db_, rc);
        }
    }
    group_.push_back(std::move(c));
}

void SettingsStore::atomically(const std::function<void()>& f) {
    if (depth_ > 0) {
        f();
        return;
    }
    group_.clear();
    groupRc_ = SQLITE_OK;
    groupWhy_.clear();
    // IMMEDIATE takes the write lock now, so the group cannot fail half-way for want of it.
    if (readFault_.empty()) {
        if (const int rc = exec("BEGIN IMMEDIATE"); rc != SQLITE_OK) {
            groupRc_ = rc;
            groupWhy_ = messageOf(db_, rc);
        }
    }
    depth_ = 1;
    try {
        f();
    } catch (...) {
        depth_ = 0;
        rollback();
        group_.clear();
        throw;
    }
    depth_ = 0;
    const std::vector<Change> changes = std::move(group_);
    group_.clear();
    if (readFault_.empty() && groupRc_ == SQLITE_OK) {
        const int rc = exec("COMMIT");
        if (rc == SQLITE_OK) {
            wroteToMemory("a group of settings");
            return;
        }
        groupRc_ = rc;
        groupWhy_ = messageOf(db_, rc);
    }
    rollback();
    land(changes, "a group of settings", groupRc_, groupWhy_);
}

void SettingsStore::land(const std::vector<Change>& changes, const std::string& what, int rc, std::string why) {
    if (!readFault_.empty()) {
        if (unsaved_.empty()) unsaved_ = what + " was not saved, for " + readFault_;
        return;
    }
    for (int i = rc == SQLITE_OK ? 0 : 1; i < kAttempts; ++i) {
        if (i > 0) {
            // A lock was waited for already; other faults may pass.
            if (!passing(rc) && !damaged(rc)) break;
            pause(i - 1);
        }
        rc = exec("BEGIN IMMEDIATE");
        for (const Change& c : changes)
            if (rc == SQLITE_OK) rc = apply(c);
        if (rc == SQLITE_OK) rc = exec("COMMIT");
        if (rc == SQLITE_OK) {
            if (i > 0)
                log_.warning("settings store: saving " + what + " failed (" + why + ") and worked when tried again");
            wroteToMemory(what);
            return;
        }
        if (why.empty()) why = messageOf(db_, rc);
        rollback();
    }
    log_.error("settings store: cannot save " + what + " (" + why + ")");
    if (unsaved_.empty()) unsaved_ = what + " (" + why + ")";
}

void SettingsStore::saved() {
#ifdef __EMSCRIPTEN__
    // A page's files live in memory: the page writes the data folder back to IndexedDB.
    EM_ASM({
        if (Module.pageSaveData) Module.pageSaveData();
    });
#endif
}

void SettingsStore::rollback() {
    if (db_ && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
}

int SettingsStore::exec(const char* sql) {
    return db_ ? sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) : SQLITE_MISUSE;
}

void SettingsStore::wroteToMemory(std::string_view what) {
    if (!inMemory_) saved();
    if (fault_.empty() || !unsaved_.empty()) return;
    unsaved_ = std::string(what) + " went to memory only, for " + fault_;
}

int SettingsStore::apply(const Change& c) {
    const char* sql = c.op == Change::Op::Set ? "INSERT OR REPLACE INTO settings(key, kind, value) VALUES(?1, ?2, ?3)"
                      : c.op == Change::Op::Remove ? "DELETE FROM settings WHERE key = ?1"
                                                   : "DELETE FROM settings";
    Stmt s(db_, sql);
    if (!s) return db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE;
    if (c.op != Change::Op::Clear) s.bindText(1, c.key);
    if (c.op == Change::Op::Set) {
        sqlite3_bind_int(s.get(), 2, static_cast<int>(c.kind));
        if (const auto* i = std::get_if<int64_t>(&c.value)) sqlite3_bind_int64(s.get(), 3, *i);
        else if (const auto* d = std::get_if<double>(&c.value)) sqlite3_bind_double(s.get(), 3, *d);
        else s.bindText(3, std::get<std::string>(c.value));
    }
    const int rc = sqlite3_step(s.get());
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace eng
