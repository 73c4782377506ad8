#include "engine/platform/display.h"

namespace engine::platform {

// The page's canvas is always there to draw into.
bool DisplayReachable(std::string&) {
    return true;
}

}  // namespace engine::platform
