#pragma once
// The engine log: information, warning and error lines. Every line goes to the log file when one
// is open and to every active LogCapture (tests read those); the lines at or above the terminal
// level (all of them unless a run sets it) go to stderr as well.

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
// The file is never written through a symbolic link or another name (platform/own_file.h); false,
// with the reason in `why` when given, when it cannot be opened.
bool OpenFile(const std::string& path, std::string* why = nullptr);
void CloseFile();
// Lines below this level are not written to stderr (they still reach file and captures).
void SetStderrLevel(LogLevel level);
void SetStderrEnabled(bool enabled);
LogLevel StderrLevel();
bool StderrEnabled();

// While one lives, what other code writes straight to the process's stderr (an audio driver
// complaining that there is no sound card) goes to the log file instead, or nowhere without one,
// when the terminal does not show information lines. The log's own lines reach the terminal as
// always. It swaps the process-wide stderr, so it is for short spans such as opening a device.
class ForeignOutputToFile {
public:
    ForeignOutputToFile();
    ~ForeignOutputToFile();
    ForeignOutputToFile(const ForeignOutputToFile&) = delete;
    ForeignOutputToFile& operator=(const ForeignOutputToFile&) = delete;

private:
    int terminal_ = -1;  // the real stderr while it is swapped
};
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
