#include "engine/platform/standard_error.h"

#include <unistd.h>

namespace engine::platform {

// Standard error is the browser's console, where nothing else writes: it is never diverted.
int DivertStandardError(std::FILE*) {
    return -1;
}

void RestoreStandardError(int) {}

void WriteToTerminal(int, std::string_view text) {
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, text.data(), text.size());
}

// The console shows no terminal's colours.
bool IsTerminal(std::FILE*) {
    return false;
}

}  // namespace engine::platform
