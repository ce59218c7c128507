// store_probe DIR set KEY INT TEXT   writes an integer and a text, then ends without closing the store
// store_probe DIR get KEY            prints "INT TEXT" for the key
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    eng::Log log;
    eng::SettingsStore store(argv[1], log);
    std::string cmd = argv[2], key = argv[3];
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
