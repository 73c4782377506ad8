/*
 * Builds the path from the environment, taking a variable that is set but empty as missing;
 * nothing is created on disk.
 */
#include "engine/platform/data_folder.h"

#include <cstdlib>
#include <string>

namespace engine::platform {

std::filesystem::path DefaultDataFolder(std::string_view name) {
    const std::string folder(name);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / folder;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / folder;
    return std::filesystem::path("." + folder);
}

}  // namespace engine::platform
