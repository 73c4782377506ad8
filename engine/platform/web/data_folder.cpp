#include "engine/platform/data_folder.h"

#include <string>

namespace engine::platform {

// The page mounts the browser's persistent storage (IndexedDB) at /data before the program
// starts (web/shell.js); everything below it outlives the page once persisted.
std::filesystem::path DefaultDataFolder(std::string_view name) {
    return std::filesystem::path("/data") / std::string(name);
}

}  // namespace engine::platform
