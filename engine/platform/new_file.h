#pragma once
// Files made new in a folder that someone else may also write to (a data folder, the folder of a
// report page): never opened through a symlink, never one that is there already.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine::platform {

enum class NewFileOutcome {
    Written,  // the file was made with the bytes, and synced
    Taken,    // something is there under the name (a file, a folder, a symlink): nothing was written
    Failed,   // it could not be made or written; `why` says why, and nothing is left behind
};

// Makes the file `path` new (exclusively, not through a symlink) and writes `bytes` to it.
NewFileOutcome WriteNewFile(const std::filesystem::path& path, std::string_view bytes, std::string& why);

// Whether this process can make files in `folder`: false for a folder without write permission,
// and on a read-only file system (which permissions do not show, and which binds root too).
bool CanCreateFilesIn(const std::filesystem::path& folder);

}  // namespace engine::platform
