/*
 * Stubs for a platform where the program runs its own loop and files persist unaided.
 */
#include "engine/platform/main_loop.h"

namespace engine::platform {

bool HandLoopToSystem(std::function<bool()>) {
    return false;
}

bool SystemDrivesLoop() {
    return false;
}

bool DataFolderNeedsPersisting() {
    return false;
}

void PersistDataFolder() {}

}  // namespace engine::platform
