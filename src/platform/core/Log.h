#pragma once
// The engine log: plain-text lines with a level. The game's diagnostic lines are written
// exactly as given; sinks decide how a line is shown (stderr, a file, a test's capture).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

/// One line of the log.
struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    /// A log that writes to stderr (Info and above).
    Log();

    void debug(std::string_view text) { write(LogLevel::Debug, text); }
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    /// Adds a sink; returns its id for removeSink.
    int addSink(Sink sink);
    void removeSink(int id);
    /// Drops the default stderr sink (tests keep their output quiet).
    void setStderr(bool on) { stderr_ = on; }
    /// Also appends every line to a file; returns false when it cannot be opened.
    bool openFile(const std::string& path);
    /// Whether a line could not be written to that file (a full disk, a device that refuses it).
    bool fileFailed() const;
    /// Closes that file (lines after it go to the other sinks only); false when the close failed.
    bool closeFile();

    static const char* levelName(LogLevel level);

private:
    struct FileSink;
    std::vector<std::pair<int, Sink>> sinks_;
    std::shared_ptr<FileSink> file_;
    bool failed_ = false;  // the file, closed, missed a line or its close
    int nextId_ = 1;
    bool stderr_ = true;
    // Debug lines are dropped everywhere.
    static constexpr LogLevel kMinLevel = LogLevel::Info;
};

/// Collects log lines while alive (tests read them).
class LogCapture {
public:
    explicit LogCapture(Log& log);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    /// Texts of the lines at exactly this level.
    std::vector<std::string> texts(LogLevel level) const;
    /// Number of lines whose text contains needle.
    int count(std::string_view needle) const;
    bool contains(std::string_view needle) const { return count(needle) > 0; }
    void clear() { lines_.clear(); }

private:
    Log& log_;
    int id_;
    std::vector<LogLine> lines_;
};

}  // namespace eng
