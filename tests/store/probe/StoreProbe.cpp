// store_probe DIR set KEY INT TEXT   writes an integer and a text, then ends without closing the store
// store_probe DIR get KEY            prints "INT TEXT" for the key
// store_probe DIR hold KEY SECONDS   another program reading the file: holds one read open for that
//                                    long, printing "reading V" at its start and "still V" at its end
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace {

long long readInt(sqlite3* db, const std::string& key) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    const long long v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    return v;
}

int hold(const std::string& dir, const std::string& key, int seconds) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir + "/settings.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    std::printf("reading %lld\n", readInt(db, key));
    std::fflush(stdout);
    sleep(static_cast<unsigned>(seconds));
    std::printf("still %lld\n", readInt(db, key));
    std::fflush(stdout);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    std::string cmd = argv[2], key = argv[3];
    if (cmd == "hold" && argc == 5) return hold(argv[1], key, std::atoi(argv[4]));
    eng::Log log;
    eng::SettingsStore store(argv[1], log);
    if (cmd == "set" && argc == 6) {
        store.setInt(key, std::atoi(argv[4]));
        store.setString(key + ".text", argv[5]);
        std::fflush(stdout);
        _exit(0);  // no destructor, no close: what was written must already be on disk
    }
    if (cmd == "get") {
        std::printf("%d %s\n", store.getInt(key, -1), store.getString(key + ".text", "<none>").c_str());
        return 0;
    }
    return 2;
}
