/*
 * Drops lines below the minimum level and hands the rest to stderr, then the open file, then the
 * added sinks in the order they were added. LogCapture is such a sink, registered for exactly its
 * own lifetime. File errors show in the stream while it is open and are carried over into failed_
 * when it closes.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace eng {

struct Log::FileSink {
    std::ofstream out;
};

Log::Log() = default;

const char* Log::levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    if (level < kMinLevel) return;
    LogLine line{level, std::string(text)};
    if (stderr_) {
        if (level == LogLevel::Info) std::fprintf(stderr, "%s\n", line.text.c_str());
        else std::fprintf(stderr, "%s: %s\n", levelName(level), line.text.c_str());
    }
    if (file_) {
        file_->out << levelName(level) << '\t' << line.text << '\n';
        // Flushing per line makes a write error show in the stream state at once, where
        // fileFailed() looks.
        file_->out.flush();
    }
    for (auto& [id, sink] : sinks_) sink(line);
}

int Log::addSink(Sink sink) {
    sinks_.emplace_back(nextId_, std::move(sink));
    // Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
    // sink.
    return nextId_++;
}

void Log::removeSink(int id) {
    std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

bool Log::openFile(const std::string& path) {
    auto f = std::make_shared<FileSink>();
    f->out.open(path, std::ios::out | std::ios::app);
    // On failure file_ is untouched, so a file opened earlier stays in use.
    if (!f->out) return false;
    file_ = std::move(f);
    return true;
}

bool Log::fileFailed() const { return failed_ || (file_ && !file_->out); }

bool Log::closeFile() {
    if (!file_) return !failed_;
    file_->out.close();
    // Sticky: one failed file keeps the result false even if a later one closes well.
    failed_ = failed_ || !file_->out;
    file_.reset();
    return !failed_;
}

LogCapture::LogCapture(Log& log) : log_(log) {
    id_ = log_.addSink([this](const LogLine& l) { lines_.push_back(l); });
}

LogCapture::~LogCapture() { log_.removeSink(id_); }

std::vector<std::string> LogCapture::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

// Counts lines, not occurrences: a line holding needle twice adds one.
int LogCapture::count(std::string_view needle) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const LogLine& l) { return l.text.find(needle) != std::string::npos; }));
}

}  // namespace eng
