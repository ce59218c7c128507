// A file written whole or not at all: the target holds the old bytes or the new ones, never a
// part; nothing is left beside it; a device is written in place and never replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(AtomicFile, TheTargetHoldsTheOldBytesUntilCommitAndNothingIsLeftBeside) {
    const std::string dir = test::makeTempDir("atomic");
    const std::string file = dir + "/out.json";
    {
        eng::AtomicFile f(file);
        ASSERT_TRUE(f.ok()) << f.error();
        EXPECT_EQ(fs::path(f.writingPath()).extension(), ".json");
        f.write("first");
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(f.commit()) << f.error();
    }
    EXPECT_EQ(bytes(file), "first");
    {
        eng::AtomicFile f(file);
        f.write("second, never committed");
    }
    EXPECT_EQ(bytes(file), "first");
    // Through a link: the file it names is replaced, the link stays.
    fs::create_symlink(file, dir + "/link.json");
    EXPECT_EQ(eng::AtomicFile::writeWhole(dir + "/link.json", "third"), "");
    EXPECT_TRUE(fs::is_symlink(dir + "/link.json"));
    EXPECT_EQ(bytes(file), "third");
    EXPECT_EQ(names(dir), (std::vector<std::string>{"link.json", "out.json"}));
    // What a killed writer left (its process is gone) goes with the next write; a live one's stays.
    std::ofstream(dir + "/out.tmp-999999999-0.json") << "half";
    const std::string live = "out.tmp-" + std::to_string(::getpid()) + "-77.json";
    std::ofstream(dir + "/" + live) << "being written";
    EXPECT_EQ(eng::AtomicFile::writeWhole(file, "fourth"), "");
    EXPECT_EQ(names(dir), (std::vector<std::string>{"link.json", "out.json", live}));
    EXPECT_EQ(eng::AtomicFile::writeWhole(dir + "/no-folder/out.json", "x").rfind("cannot write '", 0), 0u);
    fs::remove_all(dir);
}

TEST(AtomicFile, ADeviceIsWrittenInPlaceAndItsErrorsAreSeen) {
    EXPECT_EQ(eng::AtomicFile::writeWhole("/dev/null", "gone"), "");
    EXPECT_EQ(eng::AtomicFile::writeWhole("/dev/full", std::string(100000, 'x')),
              "cannot write '/dev/full': No space left on device");
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device was replaced";
}
