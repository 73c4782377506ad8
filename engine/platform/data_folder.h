#pragma once
// Where an application keeps its own files on this system: its saved settings and its log.

#include <filesystem>
#include <string_view>

namespace engine::platform {

// The folder of the application `name`; on a Linux desktop $XDG_DATA_HOME/<name>, else
// ~/.local/share/<name>, else .<name> in the working folder.
std::filesystem::path DefaultDataFolder(std::string_view name);

}  // namespace engine::platform
