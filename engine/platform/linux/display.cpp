/*
 * Judges by environment variables alone, an empty value counting as unset; no connection is tried,
 * and `why` is written only on failure.
 */
#include "engine/platform/display.h"

#include <cstdlib>

namespace engine::platform {

namespace {
bool Set(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v;
}
}  // namespace

bool DisplayReachable(std::string& why) {
    if (Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER")) return true;
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
}

}  // namespace engine::platform
