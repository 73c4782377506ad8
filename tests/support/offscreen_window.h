#pragma once
// A real game window on SDL's offscreen video driver, which needs no display, attached to the
// running engine's renderer, and SDL events pushed into it as the system would send them: tests
// of the window's event path.

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/sanitizers.h"
#ifdef TRINKIT_ASAN
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <string>

#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace testwindow {

class OffscreenWindow {
  public:
    // Opens the window; null, with the reason in `why`, where none can be had.
    engine::GameWindow* Open(std::string& why) {
#ifdef TRINKIT_ASAN
        // The system's OpenGL driver that the window loads keeps memory past its unloading, which
        // would be reported as ours: what these tests allocate is left out of the leak check.
        __lsan_disable();
        leakCheckOff_ = true;
#endif
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        auto opened = engine::GameWindow::Open(540, 960, why);
        unsetenv("SDL_VIDEODRIVER");
        if (!opened || !engine::Renderer::Current()->AttachWindow(std::move(opened), &why)) return nullptr;
        return engine::Renderer::Current()->Window();
    }
    ~OffscreenWindow() {
#ifdef TRINKIT_ASAN
        if (leakCheckOff_) __lsan_enable();
#endif
    }

  private:
    [[maybe_unused]] bool leakCheckOff_ = false;
};

inline void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

inline SDL_Event Key(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

inline SDL_Event Of(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

}  // namespace testwindow
