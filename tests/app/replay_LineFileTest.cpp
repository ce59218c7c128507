// The trace's file: no line ever crosses from one page of the file into the next unless it is
// longer than a page, since that is where the kernel may cut a write a kill interrupts; the lines
// read back as written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/LineFile.h"
#include "support/TestSupport.h"

TEST(LineFile, NoLineCrossesAPageAndTheLinesReadBackWhole) {
    const std::string dir = test::makeTempDir("replay-linefile");
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<std::string> lines;
    for (int i = 0; i < 400; ++i)
        lines.push_back("{\"frame\": " + std::to_string(i) + ", \"pad\": \"" +
                        std::string(static_cast<size_t>(i * 37 % 900), 'x') + "\"}");
    lines.push_back(std::string(static_cast<size_t>(page + 10), 'y'));  // longer than a page: it must cross
    lines.push_back("{\"last\": true}");
    {
        app::LineFile f(dir + "/t.jsonl");
        for (const auto& l : lines) ASSERT_TRUE(f.append(l)) << f.error();
        ASSERT_TRUE(f.close()) << f.error();
    }
    std::ifstream in(dir + "/t.jsonl", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::istringstream read(text);
    long long at = 0;
    size_t n = 0;
    for (std::string l; std::getline(read, l); ++n) {
        ASSERT_LT(n, lines.size());
        // A line may end in spaces that keep the next one off a page boundary.
        const std::string trimmed = l.substr(0, l.find_last_not_of(' ') + 1);
        EXPECT_EQ(trimmed, lines[n]) << n;
        const long long start = at, end = at + static_cast<long long>(trimmed.size());
        if (static_cast<long>(trimmed.size()) <= page) {
            EXPECT_EQ(start / page, (end - 1) / page) << "line " << n << " crosses a page";
        }
        at += static_cast<long long>(l.size()) + 1;
    }
    EXPECT_EQ(n, lines.size());
    EXPECT_EQ(app::LineFile("/nonexistent-folder/t.jsonl").error(),
              "cannot write the trace '/nonexistent-folder/t.jsonl': No such file or directory");
    std::filesystem::remove_all(dir);
}
