// Window events into the input queue (input.h). SDL's window coordinates (top-left, y down) are
// flipped here, once, into screen pixels (bottom-left, y up).
#include <SDL.h>

#include "engine/device/device.h"
#include "engine/input/input.h"

namespace engine {

namespace {

// Window coordinates to screen pixels: the window may be smaller than the drawn screen (a
// scaled window or a high-density display).
Vec2 FromWindow(float x, float y, uint32_t windowId, const Device& device) {
    auto w = static_cast<float>(device.ScreenWidth()), h = static_cast<float>(device.ScreenHeight());
    int ww = 0, wh = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &ww, &wh);
    if (ww <= 0 || wh <= 0) {
        ww = device.ScreenWidth();
        wh = device.ScreenHeight();
    }
    return {(x + 0.5f) * w / static_cast<float>(ww),
            (static_cast<float>(wh) - y - 0.5f) * h / static_cast<float>(wh)};
}

// Touch coordinates are fractions of the window.
Vec2 FromTouch(float x, float y, const Device& device) {
    return {x * static_cast<float>(device.ScreenWidth()),
            (1 - y) * static_cast<float>(device.ScreenHeight())};
}

}  // namespace

void HandleSdlEvent(const SDL_Event& event) {
    Runtime* runtime = Runtime::TryCurrent();
    InputSystem* input = InputSystem::Current();
    if (!runtime || !input) return;
    const Device& device = runtime->Get<Device>();
    using K = InputEvent::Kind;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& b = event.button;
            // Touches arrive as touch events too; their mouse copies would press twice.
            if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return;
            Vec2 at = FromWindow(static_cast<float>(b.x), static_cast<float>(b.y), b.windowID, device);
            input->Push({event.type == SDL_MOUSEBUTTONDOWN ? K::PointerDown : K::PointerUp, at});
            return;
        }
        case SDL_MOUSEMOTION: {
            const SDL_MouseMotionEvent& m = event.motion;
            if (m.which == SDL_TOUCH_MOUSEID) return;
            input->Push({K::PointerMove,
                         FromWindow(static_cast<float>(m.x), static_cast<float>(m.y), m.windowID, device)});
            return;
        }
        case SDL_MOUSEWHEEL: {
            const SDL_MouseWheelEvent& w = event.wheel;
            if (w.which == SDL_TOUCH_MOUSEID) return;
            float dy = w.preciseY;
            if (w.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
            InputEvent e{K::Scroll};
            e.scroll = dy;
            input->Push(e);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            InputEvent e{event.type == SDL_FINGERDOWN
                             ? K::TouchDown
                             : (event.type == SDL_FINGERUP ? K::TouchUp : K::TouchMove),
                         FromTouch(f.x, f.y, device)};
            e.finger = static_cast<int64_t>(f.fingerId);
            input->Push(e);
            return;
        }
        case SDL_KEYDOWN:
            // A phone's back button; Escape does the same on a desktop.
            if (!event.key.repeat && (event.key.keysym.sym == SDLK_AC_BACK || event.key.keysym.sym == SDLK_ESCAPE))
                input->Push(InputEvent{K::Back});
            return;
        default:
            return;
    }
}

}  // namespace engine
