/*
 * Sends each log line to stderr, the open log file and the live captures. The shared state sits
 * behind one mutex, and Info, Warning and Error all end in Write, which picks the destinations.
 * Captures are nodes of a list threaded through the capture objects themselves. While stderr is
 * diverted, the state holds the real terminal so that Write can still reach it.
 */
#include "engine/core/log.h"

#include <mutex>
#include <string>

#include "engine/platform/own_file.h"
#include "engine/platform/standard_error.h"

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    FILE* file = nullptr;
    LogLevel stderrLevel = LogLevel::Info;
    bool stderrEnabled = true;
    int terminal = -1;               // the real stderr while it is swapped; -1: stderr is the terminal
    LogCapture* captures = nullptr;  // newest first, linked through previous_
};
// A function-local static is built on first use, so code that logs during static initialisation
// finds it ready.
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

namespace log {

void Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // The mutex is not recursive: code that runs while it is held must not log on the same thread.
    std::lock_guard lock(s.mutex);
    if (s.stderrEnabled && level >= s.stderrLevel) {
        if (s.terminal < 0)
            std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
        else
            platform::WriteToTerminal(s.terminal,
                                      "[" + std::string(LogLevelName(level)) + "] " + std::string(text) + "\n");
    }
    // The stderr level does not apply here or to the captures. Flushing per line hands each one to
    // the system at once, so it is not lost in the stdio buffer if the process dies.
    if (s.file) {
        std::fprintf(s.file, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
        std::fflush(s.file);
    }
    for (LogCapture* c = s.captures; c; c = c->previous_) c->entries_.push_back({level, std::string(text)});
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

bool OpenFile(const std::string& path, std::string* why) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The old file is closed before the new path is tried, so a failed open leaves no log file at
    // all.
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = platform::OpenOwnFile(path, platform::OwnFileWrite::Append, why);
    return s.file != nullptr;
}

void CloseFile() { OpenFile(""); }

void SetStderrLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().stderrLevel = level;
}

void SetStderrEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().stderrEnabled = enabled;
}

LogLevel StderrLevel() {
    std::lock_guard lock(State().mutex);
    return State().stderrLevel;
}

bool StderrEnabled() {
    std::lock_guard lock(State().mutex);
    return State().stderrEnabled;
}

ForeignOutputToFile::ForeignOutputToFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Only one diversion is active at a time. An inner one, or one made while information lines
    // show on the terminal, keeps terminal_ at -1 and its destructor does nothing. With the level
    // at Warning, the swap goes ahead.
    if (s.terminal >= 0 || (s.stderrEnabled && s.stderrLevel <= LogLevel::Info)) return;
    terminal_ = platform::DivertStandardError(s.file);
    s.terminal = terminal_;
}

ForeignOutputToFile::~ForeignOutputToFile() {
    if (terminal_ < 0) return;
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    platform::RestoreStandardError(terminal_);
    s.terminal = -1;
}

}  // namespace log

LogCapture::LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    previous_ = s.captures;
    s.captures = this;
}

LogCapture::~LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Walking the links rather than the nodes makes removing the newest capture the same as
    // removing one further down, so captures may end in any order.
    LogCapture** link = &s.captures;
    while (*link && *link != this) link = &(*link)->previous_;
    if (*link) *link = previous_;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& e : entries_)
        if (e.level == level && e.text == text) return true;
    return false;
}

bool LogCapture::ContainsSubstring(std::string_view text) const {
    for (const auto& e : entries_)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& e : entries_) n += e.level == level;
    return n;
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
    int n = 0;
    // The comparison adds 0 or 1; only lines equal to the whole text count.
    for (const auto& e : entries_) n += e.level == level && e.text == text;
    return n;
}

std::vector<std::string> LogCapture::Lines(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.level == level) out.push_back(e.text);
    return out;
}

}  // namespace engine
