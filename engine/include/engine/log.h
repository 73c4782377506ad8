#pragma once
// The engine log: information, warning and error lines. Every line goes to stderr, to the log
// file when one is open, and to every active LogCapture (tests read those).

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string text;
};

namespace log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Opens (appending) the log file; an empty path closes it.
bool OpenFile(const std::string& path);
void CloseFile();
// Lines below this level are not written to stderr (they still reach file and captures).
void SetStderrLevel(LogLevel level);
void SetStderrEnabled(bool enabled);
}  // namespace log

// Collects every line written while it lives. Captures nest; each sees all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    bool Contains(LogLevel level, std::string_view text) const;   // exact line
    bool ContainsSubstring(std::string_view text) const;           // any level
    int Count(LogLevel level) const;
    int Count(LogLevel level, std::string_view text) const;
    std::vector<std::string> Lines(LogLevel level) const;
    void Clear() { entries_.clear(); }

private:
    friend void log::Write(LogLevel, std::string_view);
    std::vector<LogEntry> entries_;
    LogCapture* previous_ = nullptr;
};

}  // namespace engine
