#pragma once
// Whether the game can show a window here.

#include <string>

namespace engine::platform {

// True when a display can be reached; false, with the reason in `why`, when a window would be
// nobody's to see. On a Linux desktop: DISPLAY or WAYLAND_DISPLAY is set (or SDL_VIDEODRIVER
// chooses a video driver), since SDL would otherwise find an offscreen or console driver on a
// machine without a screen.
bool DisplayReachable(std::string& why);

}  // namespace engine::platform
