/*
 * Repoints descriptor 2 itself, so writes that bypass stdio are diverted too. The duplicate taken
 * first is the way back, and RestoreStandardError consumes it.
 */
#include "engine/platform/standard_error.h"

#include <fcntl.h>
#include <unistd.h>

namespace engine::platform {

int DivertStandardError(std::FILE* to) {
    int target = to ? fileno(to) : open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (target < 0) return -1;
    // Buffered text belongs to the old target, so it must leave before the descriptor changes.
    std::fflush(stderr);
    int terminal = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (terminal >= 0 && dup2(target, STDERR_FILENO) < 0) {
        close(terminal);
        terminal = -1;
    }
    // Descriptor 2 keeps its own reference to /dev/null; a stream passed in stays the caller's.
    if (!to) close(target);
    return terminal;
}

void RestoreStandardError(int terminal) {
    if (terminal < 0) return;
    std::fflush(stderr);
    dup2(terminal, STDERR_FILENO);
    close(terminal);
}

void WriteToTerminal(int terminal, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(terminal, text.data(), text.size());
        if (n <= 0) return;  // a terminal that is gone takes nothing more
        text.remove_prefix(static_cast<size_t>(n));
    }
}

bool IsTerminal(std::FILE* stream) {
    return stream && isatty(fileno(stream)) == 1;
}

}  // namespace engine::platform
