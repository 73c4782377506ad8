#pragma once
// Writing the files that the engine makes in a folder of its own (the data folder: the log, the
// run's lock, screenshots). Such a file is never reached through a symbolic link, and never one
// with other names (hard links) or other than a plain file, so that what somebody placed under
// its name cannot send the write to another file.

#include <cstdio>
#include <filesystem>
#include <string>

namespace engine::platform {

enum class OwnFileWrite {
    Append,   // writes go to the end of what the file holds
    Replace,  // the file is emptied first
};

// A stream that writes `file`, created when missing; null, with the reason in `why` (when given),
// when it cannot be opened so.
std::FILE* OpenOwnFile(const std::filesystem::path& file, OwnFileWrite mode, std::string* why = nullptr);

// A handle of the system for reading and writing `file`, created when missing, opened as
// OpenOwnFile opens; when the folder cannot be written, a handle for reading an existing file.
// -1, with the reason in `why`, when neither can be had. `writable` says which it is.
int OpenOwnFileHandle(const std::filesystem::path& file, bool& writable, std::string& why);

}  // namespace engine::platform
