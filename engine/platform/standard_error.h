#pragma once
// The process's standard error stream, sent elsewhere for a while and given back: other code that
// writes to it straight (an audio driver looking for a sound card) is kept off the terminal,
// while the log still reaches the terminal through the handle of the real stream.

#include <cstdio>
#include <string_view>

namespace engine::platform {

// Sends the process's standard error to `to` (nowhere when null) and returns a handle of the
// real stream, or -1 when nothing changed.
int DivertStandardError(std::FILE* to);
// Gives the stream back to the terminal that DivertStandardError returned, and closes the handle.
void RestoreStandardError(int terminal);
// Writes all of `text` to the terminal that DivertStandardError returned.
void WriteToTerminal(int terminal, std::string_view text);
// Whether a stream goes to a terminal (not to a file or a pipe).
bool IsTerminal(std::FILE* stream);

}  // namespace engine::platform
