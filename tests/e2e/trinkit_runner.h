#pragma once
// Runs the `trinkit` binary and collects what it printed.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/files.h"

extern char** environ;

namespace e2e {

struct Result {
    int code = -1;  // -1 when the run did not exit by itself
    std::string output;  // stdout and stderr together
};

inline Result RunTrinkit(const std::string& args) {
    std::string cmd = std::string(TRINKIT_BINARY) + " " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The player's moves and waits in a level's win script of the test data (chapter and level
// counted from 1), without its comments and its quit, to be followed by more; the constants below
// are the steps that usually follow. Empty when the script cannot be read.
inline std::string WinMoves(int chapter, int level) {
    std::ifstream in(std::filesystem::path(TRINKIT_TEST_DATA) / ("chapter" + std::to_string(chapter)) /
                     ("level_" + std::to_string(level) + "_win.txt"));
    std::string moves;
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("#") && line != "quit") moves += line + "\n";
    return moves;
}
// The win popup's next, and the chapter-complete popup's button that goes on to the next level
// (after the last level of a chapter the popup holds the next level until it is pressed).
inline constexpr const char* kNext = "wait 1\ntap-object GameCanvas/Popups/PopupWin/Card/Next\nwait 2\n";
inline constexpr const char* kContinue =
    "tap-object GameCanvas/Popups/PopupChapterComplete/Card/Continue\nwait 1\n";

inline std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// The error lines of a run's output, each with its line end; empty when there are none.
inline std::string ErrorLines(const std::string& output) {
    std::string out;
    for (size_t at = 0; at < output.size();) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        if (output.compare(at, 7, "[error]") == 0) out += output.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return out;
}

// The file's text; empty when it is not there (yet).
inline std::string ReadText(const std::filesystem::path& file) {
    std::string text;
    engine::ReadWholeFile(file, text);
    return text;
}

// Waits until `file` exists and holds one of `texts` (an empty text: as soon as it exists);
// returns the text found, or nothing when `seconds` passed first.
inline std::optional<std::string> WaitForText(const std::filesystem::path& file,
                                              const std::vector<std::string>& texts, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (std::filesystem::exists(file)) {
            std::string now = ReadText(file);
            for (const auto& t : texts)
                if (now.find(t) != std::string::npos) return t;
        }
        if (std::chrono::steady_clock::now() > until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A run of `trinkit` in the background, for tests that signal it or that must not wait for ever
// on a run that does not end. Its output goes to a file; a run still going at the end is killed.
class BackgroundRun {
public:
    // `args` as for RunTrinkit; `env` adds or replaces "NAME=value" settings for this run.
    BackgroundRun(const std::string& args, std::filesystem::path output, const std::vector<std::string>& env = {})
        : output_(std::move(output)) {
        std::string cmd = "exec " + std::string(TRINKIT_BINARY) + " " + args + " >" + Quote(output_) + " 2>&1";
        std::vector<std::string> vars = env;
        for (char** e = environ; *e; ++e) {
            std::string var = *e;
            bool replaced = false;
            for (const auto& mine : env)
                replaced = replaced || var.substr(0, var.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
            if (!replaced) vars.push_back(var);
        }
        // Everything the child needs is made before fork: after it, only exec.
        std::vector<char*> envp;
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
        pid_ = fork();
        if (pid_ == 0) {
            execve("/bin/sh", const_cast<char**>(argv), envp.data());
            _exit(127);
        }
    }
    ~BackgroundRun() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    void Signal(int signal) const {
        if (pid_ > 0 && !ended_) kill(pid_, signal);
    }
    // The result once the run has ended by itself; code -1 when `seconds` passed first (the run
    // is then killed).
    Result Wait(double seconds) {
        Result r;
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (pid_ > 0 && !ended_) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            } else if (std::chrono::steady_clock::now() > until) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                ended_ = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        r.output = ReadText(output_);
        return r;
    }

private:
    std::filesystem::path output_;
    pid_t pid_ = -1;
    bool ended_ = false;
};

}  // namespace e2e
