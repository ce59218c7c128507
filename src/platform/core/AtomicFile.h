#pragma once
// A file that is written whole or not at all. The bytes go to a temporary file in the target's
// folder (its name keeps the target's extension), which commit() syncs and renames over the
// target; a file never committed is removed, so the target keeps what it held before. A target
// that is not a regular file (a device such as /dev/null, a pipe) is written in place, since it
// cannot be replaced; a link is followed, so the file it names is the one replaced. A temporary
// file of the same target that a killed process left behind is removed when the next one starts.
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

class AtomicFile {
public:
    /// Opens the temporary file for `path`; ok() tells whether that worked.
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// No write or sync has failed so far.
    bool ok() const { return error_.empty(); }
    /// The first failure: "cannot write 'path': reason".
    const std::string& error() const { return error_; }
    /// The file being written (the temporary one, or the target when written in place); another
    /// program may write it too before commit().
    const std::string& writingPath() const { return writing_; }

    /// Appends bytes; false once anything has failed.
    bool write(std::string_view bytes);
    /// Syncs and closes the file and renames it over the target; false (with the error) when any
    /// step failed, and the target is then as it was.
    bool commit();

    /// Writes `bytes` to `path` whole or not at all; empty, or the reason it was not written.
    static std::string writeWhole(const std::string& path, std::string_view bytes);

private:
    void fail(const std::string& what, int error);

    std::string path_;     // the target as given, for messages
    std::string target_;   // the file the rename replaces
    std::string writing_;  // the file written
    int fd_ = -1;
    bool inPlace_ = false;
    bool committed_ = false;
    std::string error_;
};

}  // namespace eng
