/*
 * Builds the validators that check command-line values, and looks for two options that name one
 * file. Each validator returns an empty string for a good value and otherwise a message quoting
 * the text and the accepted range. That range is worded once, when the validator is built, and
 * captured by copy, so the lambda outlives the factory call.
 */
#include "app/ArgumentRules.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

namespace app {

namespace {

std::string figure(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// An unbounded range leaves hi out: lo 0 gives "0 or more", or "above 0" when lo itself is
// excluded.
std::string rangeText(const std::string& lo, const std::string& hi, bool unbounded, bool loOpen) {
    if (unbounded) return loOpen ? "above " + lo : lo + " or more";
    return (loOpen ? "above " + lo + " and at most " : "from " + lo + " to ") + hi;
}

}  // namespace

CLI::Validator finiteNumber(double lo, double hi, bool loOpen) {
    const bool unbounded = std::isinf(hi);
    const std::string range = rangeText(figure(lo), figure(hi), unbounded, loOpen);
    return CLI::Validator(
        [=](std::string& s) -> std::string {
            const char* begin = s.c_str();
            char* end = nullptr;
            // Plain decimal figures only: strtod would also take spaces before them and hexadecimal.
            const bool decimal = !s.empty() && s.find_first_not_of("0123456789+-.eE") == std::string::npos;
            const double v = decimal ? std::strtod(begin, &end) : 0;
            // Text left over after the number, as in "1-2", fails the end check; "1e999" overflows
            // to infinity and fails isfinite.
            if (!decimal || end != begin + s.size() || !std::isfinite(v))
                return "'" + s + "' is not a finite number (a number " + range + " is needed)";
            if (v < lo || (loOpen && v == lo) || v > hi) return "'" + s + "' is out of range: a number " + range;
            return {};
        },
        "NUMBER " + range);
}

CLI::Validator wholeNumber(long long lo, long long hi) {
    const bool unbounded = hi == std::numeric_limits<long long>::max();
    const std::string range = rangeText(std::to_string(lo), std::to_string(hi), unbounded, false);
    return CLI::Validator(
        [=](std::string& s) -> std::string {
            long long v = 0;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            if (s.empty() || ec == std::errc::invalid_argument || end != s.data() + s.size())
                return "'" + s + "' is not a whole number (one " + range + " is needed)";
            // For too many digits from_chars still moves end past them, so such a number gets this
            // message and not the one above.
            if (ec == std::errc::result_out_of_range || v < lo || v > hi)
                return "'" + s + "' is out of range: a whole number " + range;
            return {};
        },
        "INT " + range);
}

CLI::Validator nonEmptyPath() {
    return CLI::Validator([](std::string& s) { return s.empty() ? std::string("an empty path names no file") : ""; },
                          "PATH");
}

// Compares each entry with those before it, so the earlier option comes first in the message.
std::string sameFile(const std::vector<std::pair<std::string, std::string>>& files) {
    namespace fs = std::filesystem;
    auto identity = [](const std::string& path) {
        std::error_code ec;
        const fs::file_status st = fs::status(path, ec);
        // An existing path that is not a regular file gets an empty identity, which the loop below
        // skips.
        if (fs::exists(st) && !fs::is_regular_file(st)) return std::string();
        // The weak form also accepts a path that does not exist yet, so "out.txt" and "./out.txt"
        // match before either is written.
        const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
        return ec ? path : p.string();
    };
    for (size_t j = 1; j < files.size(); ++j) {
        const std::string b = identity(files[j].second);
        for (size_t i = 0; i < j && !b.empty(); ++i)
            if (identity(files[i].second) == b)
                return files[i].first + " and " + files[j].first + " name the same file '" + files[j].second + "'";
    }
    return {};
}

}  // namespace app
