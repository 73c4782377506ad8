// The log's terminal: which lines reach it, and what other code writes to stderr meanwhile.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/content/files.h"
#include "engine/core/log.h"
#include "engine/testing/testing.h"

namespace engine {
namespace {

std::string Text(const std::filesystem::path& file) {
    std::string text;
    ReadWholeFile(file, text);
    return text;
}

// The process's stderr goes to a file standing in for the terminal while it lives, and the log
// writes to it at `level`.
class TerminalFile {
public:
    // The log's level and enabled flag are read in the initialisers, before the body changes them,
    // so the destructor can put back what was there.
    TerminalFile(const std::filesystem::path& file, LogLevel level)
        : level_(log::StderrLevel()), enabled_(log::StderrEnabled()) {
        log::SetStderrLevel(level);
        log::SetStderrEnabled(true);
        // Whatever is still buffered for the old stderr has to leave before the descriptor
        // changes, or it would end up in the file.
        std::fflush(stderr);
        // dup2 below closes what descriptor 2 refers to, so this copy is the one way back to the
        // real stderr.
        saved_ = dup(STDERR_FILENO);
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    // The flush comes before the descriptor is given back, so that text written during the test
    // lands in the file and not on the real stderr.
    ~TerminalFile() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        log::SetStderrLevel(level_);
        log::SetStderrEnabled(enabled_);
    }

private:
    int saved_ = -1;
    LogLevel level_;
    bool enabled_;
};

TEST(LogTerminal, DriverOutputGoesToTheLogFileWhileTheTerminalShowsOnlyWarningsAndErrors) {
    testing::TempDir dir;
    struct Case {
        LogLevel terminalLevel;
        bool noiseOnTerminal;
    } cases[] = {{LogLevel::Warning, false}, {LogLevel::Info, true}};
    for (const auto& c : cases) {
        auto terminal = dir.Path() / "terminal.txt";
        auto logFile = dir.Path() / "log.txt";
        // Both rounds use the same two paths. The log file is removed so that lines of the first
        // round can't answer for the second; the terminal file is truncated when TerminalFile
        // opens it.
        std::filesystem::remove(logFile);
        {
            TerminalFile shown(terminal, c.terminalLevel);
            ASSERT_TRUE(log::OpenFile(logFile.string()));
            {
                log::ForeignOutputToFile quiet;
                std::fputs("driver: cannot find card 0\n", stderr);
                log::Warning("No sound");
                log::Info("a detail");
            }
            // Written after `quiet` is gone but with the terminal file still in place, so it must
            // show up there at both levels.
            std::fputs("after\n", stderr);
            log::CloseFile();
        }
        std::string onTerminal = Text(terminal), inFile = Text(logFile);
        EXPECT_NE(onTerminal.find("[warning] No sound\n"), std::string::npos) << onTerminal;
        EXPECT_EQ(onTerminal.find("[info] a detail") != std::string::npos, c.terminalLevel == LogLevel::Info)
            << onTerminal;
        EXPECT_EQ(onTerminal.find("driver: cannot find card 0") != std::string::npos, c.noiseOnTerminal)
            << onTerminal;
        EXPECT_NE(onTerminal.find("after\n"), std::string::npos) << "stderr is given back: " << onTerminal;
        EXPECT_EQ(inFile.find("driver: cannot find card 0") != std::string::npos, !c.noiseOnTerminal) << inFile;
        // The info line is in the file even when the terminal level is Warning: that level does
        // not limit the file.
        EXPECT_NE(inFile.find("[warning] No sound\n[info] a detail\n"), std::string::npos) << inFile;
    }
}

}  // namespace
}  // namespace engine
