#include "platform/store/SettingsStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/core/Log.h"

namespace eng {

namespace {

// Marks a database file as ours, so that another program's SQLite file is never taken for a store.
constexpr int kApplicationId = 0x52434553;  // "RCES"
constexpr int kSchemaVersion = 1;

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
    void bindText(int i, std::string_view v) {
        // Length given explicitly: any bytes round-trip, and SQLite copies them before returning.
        sqlite3_bind_text(s_, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* s_ = nullptr;
};

bool isLockError(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

}  // namespace

SettingsStore::SettingsStore(const std::string& dataDir, Log& log, int busyTimeoutMs)
    : log_(log), busyTimeoutMs_(busyTimeoutMs) {
    open(dataDir);
}

SettingsStore::~SettingsStore() { sqlite3_close_v2(db_); }

void SettingsStore::open(const std::string& dataDir) {
    if (dataDir.empty()) {
        openMemory();
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    path_ = (std::filesystem::path(dataDir) / "settings.sqlite").string();
    if (ec) {
        log_.error("settings store: cannot create the folder '" + dataDir + "' (" + ec.message() +
                   "); this run keeps its settings in memory only");
        openMemory();
        return;
    }
    std::string why;
    bool locked = false;
    if (openFile(why, locked)) return;
    if (locked) {
        log_.error("settings store: '" + path_ + "' is locked by another process (" + why +
                   "); the file is left as it is and this run keeps its settings in memory only");
        openMemory();
        return;
    }
    std::string moved = moveAside();
    std::string why2;
    if (!moved.empty() && openFile(why2, locked)) {
        log_.error("settings store: '" + path_ + "' is not a readable store (" + why + "); moved it aside to '" +
                   moved + "' and started a fresh store");
        return;
    }
    log_.error("settings store: '" + path_ + "' is not a readable store (" + why + ")" +
               (moved.empty() ? std::string("; it cannot be moved aside") : "; moved it aside to '" + moved + "'") +
               (why2.empty() ? std::string() : " and a fresh one cannot be made (" + why2 + ")") +
               "; this run keeps its settings in memory only");
    openMemory();
}

bool SettingsStore::openFile(std::string& why, bool& locked) {
    locked = false;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code, std::string msg) {
        why = std::move(msg);
        locked = isLockError(code);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    };
    if (rc != SQLITE_OK) return fail(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs_);

    // Reading the schema reads the header: garbage and foreign files fail here.
    int tables = 0;
    {
        Stmt s(db_, "SELECT count(*) FROM sqlite_master");
        if (!s) return fail(sqlite3_errcode(db_), sqlite3_errmsg(db_));
        rc = sqlite3_step(s.get());
        if (rc != SQLITE_ROW) return fail(rc, sqlite3_errmsg(db_));
        tables = sqlite3_column_int(s.get(), 0);
    }
    // A truncated or damaged file can still have a readable first page.
    {
        Stmt s(db_, "PRAGMA quick_check");
        if (!s) return fail(sqlite3_errcode(db_), sqlite3_errmsg(db_));
        rc = sqlite3_step(s.get());
        if (rc != SQLITE_ROW) return fail(rc, sqlite3_errmsg(db_));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        std::string result = text ? text : "";
        if (result != "ok") return fail(SQLITE_CORRUPT, "damaged: " + result);
    }
    auto pragmaInt = [&](const char* sql) {
        Stmt s(db_, sql);
        return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : -1;
    };
    int appId = pragmaInt("PRAGMA application_id");
    int version = pragmaInt("PRAGMA user_version");
    if (tables == 0 && appId == 0) {
        rc = sqlite3_exec(
            db_,
            "BEGIN IMMEDIATE;"
            "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
            "PRAGMA application_id = 1380140371;"
            "PRAGMA user_version = 1;"
            "COMMIT;",
            nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = sqlite3_errmsg(db_);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(rc, msg);
        }
    } else if (appId != kApplicationId) {
        return fail(SQLITE_NOTADB, "an SQLite database of another program");
    } else if (version != kSchemaVersion) {
        return fail(SQLITE_NOTADB, "unknown store version " + std::to_string(version));
    } else {
        Stmt s(db_, "SELECT group_concat(name, ',') FROM pragma_table_info('settings')");
        std::string columns;
        if (s && sqlite3_step(s.get()) == SQLITE_ROW && sqlite3_column_text(s.get(), 0))
            columns = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        if (columns != "key,kind,value") return fail(SQLITE_NOTADB, "wrong schema");
    }
    // A rollback journal with FULL sync: a commit is on disk when it returns, and the store is one
    // file at rest (nothing beside it to lose or to move aside).
    sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    inMemory_ = false;
    return true;
}

void SettingsStore::openMemory() {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    inMemory_ = true;
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw std::runtime_error("settings store: SQLite cannot open a database in memory");
    exec("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID");
}

std::string SettingsStore::moveAside() {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int n = 1; n < 100000; ++n) {
        std::string target = path_ + ".corrupt-" + std::to_string(n);
        if (fs::exists(target, ec) || fs::exists(target + "-journal", ec)) continue;
        fs::rename(path_, target, ec);
        if (ec) return {};
        // A journal left beside a bad file belongs to it, never to the fresh store.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            if (fs::exists(path_ + suffix, ec)) fs::rename(path_ + suffix, target + suffix, ec);
        return target;
    }
    return {};
}

void SettingsStore::exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

void SettingsStore::writeFailed(std::string_view what) {
    log_.error("settings store: cannot save " + std::string(what) + " (" + sqlite3_errmsg(db_) + ")");
}

void SettingsStore::write(std::string_view key, Kind kind, const std::function<void(sqlite3_stmt*)>& bindValue) {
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
    }
}

int32_t SettingsStore::getInt(std::string_view key, int32_t def) const {
    Stmt s(db_, "SELECT value FROM settings WHERE key = ?1 AND kind = 1");
    if (!s) return def;
    s.bindText(1, key);
    if (sqlite3_step(s.get()) != SQLITE_ROW) return def;
    return static_cast<int32_t>(sqlite3_column_int64(s.get(), 0));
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
    write(key, Kind::Float, [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, static_cast<double>(value)); });
}

std::string SettingsStore::getString(std::string_view key, std::string_view def) const {
    Stmt s(db_, "SELECT value FROM settings WHERE key = ?1 AND kind = 3");
    if (!s) return std::string(def);
    s.bindText(1, key);
    if (sqlite3_step(s.get()) != SQLITE_ROW) return std::string(def);
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s.get(), 0));
    int n = sqlite3_column_bytes(s.get(), 0);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    write(key, Kind::Text, [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 3, value.empty() ? "" : value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

bool SettingsStore::has(std::string_view key) const {
    Stmt s(db_, "SELECT 1 FROM settings WHERE key = ?1");
    if (!s) return false;
    s.bindText(1, key);
    return sqlite3_step(s.get()) == SQLITE_ROW;
}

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
    }
}

void SettingsStore::clear() {
    if (depth_ > 0 && groupFailed_) return;
    if (sqlite3_exec(db_, "DELETE FROM settings", nullptr, nullptr, nullptr) != SQLITE_OK) {
        writeFailed("the removal of every key");
        if (depth_ > 0) groupFailed_ = true;
    }
}

void SettingsStore::atomically(const std::function<void()>& f) {
    if (depth_ > 0) {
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
            exec("ROLLBACK");
        }
    }
    groupFailed_ = false;
}

}  // namespace eng
