#pragma once
// A file of text lines (the flight trace) that a kill at any moment leaves with whole lines only.
// One write per line, and no write that the kernel could cut in two: it stops a write that a
// fatal signal interrupts only where the write crosses from one memory page of the file into the
// next, so a line that would cross is moved to the next page's start (the line before it padded
// with spaces). A line's end ('\n') is written with the next line, so after a kill the last line
// is whole, its end missing at most; close() writes it.
#include <string>
#include <string_view>

namespace app {

class LineFile {
public:
    /// Creates (or empties) the file; ok() tells whether that worked.
    explicit LineFile(std::string path);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    bool ok() const { return error_.empty(); }
    /// The first failure: "cannot write the trace 'path': reason".
    const std::string& error() const { return error_; }
    /// Appends a line (without its '\n'); false once anything has failed.
    bool append(std::string_view line);
    /// Ends the last line and closes the file; false (with the error) when that failed.
    bool close();

private:
    bool writeAll(std::string_view bytes);
    void fail(int error);

    std::string path_;
    int fd_ = -1;
    long long size_ = 0;
    long long page_ = 4096;
    bool lineOpen_ = false;  // the last line's '\n' is not written yet
    std::string buffer_;
    std::string error_;
};

}  // namespace app
