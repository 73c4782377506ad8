#pragma once
// The game's window: SDL video and one resizable window, handed to the renderer, which draws into
// it and keeps it (Renderer::AttachWindow). Its events go to the engine: mouse, touch and the back
// key (a phone's, or Escape) to the input, size changes to the device's screen size, focus to the
// app's focus notification, F12 to a screenshot in the data folder. The app's life on a phone
// comes as SDL's application events: going to the background (or a minimised window) pauses
// the app, coming back to the foreground (or a restored window) resumes it, the system's end of
// the app closes the window as a quit does (the run then quits, and saves), and low memory hands
// the heap's free memory back to the system.

#include <memory>
#include <string>
#include <utility>

struct SDL_Window;
union SDL_Event;

namespace engine {

class Runtime;

class GameWindow {
  public:
    // Opens the window; null, with the reason, when no display can be reached
    // (platform::DisplayReachable: on a Linux desktop none is named by DISPLAY or WAYLAND_DISPLAY,
    // unless SDL_VIDEODRIVER chooses a video driver).
    static std::unique_ptr<GameWindow> Open(int width, int height, std::string& why);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    SDL_Window* Sdl() const { return window_; }
    // The drawable area in pixels (larger than the window on a high-density display).
    void DrawableSize(int& width, int& height) const;

    // Hands the pending events to the running engine; false once the window has been closed.
    bool HandleEvents(Runtime& runtime);
    // Waits up to `seconds` (whole milliseconds of them) for an event; true when one is there to
    // be handled. The system wakes the thread when one comes.
    bool WaitForEvent(double seconds);
    // Whether an event since the last call may have spoiled, resized or hidden what the window
    // shows (any window event, a lost render target), so that its next frame must be drawn.
    bool TakeShownSpoiled() { return std::exchange(shownSpoiled_, false); }

  private:
    explicit GameWindow(SDL_Window* w) : window_(w) {}
    // The pause notification when the app goes to the background or comes back, once each way.
    void SetInBackground(Runtime& runtime, bool background);
    void Handle(Runtime& runtime, const SDL_Event& e);
    SDL_Window* window_;
    bool closed_ = false;
    bool inBackground_ = false;
    bool shownSpoiled_ = false;
    struct EventDeleter {
        void operator()(SDL_Event* e) const;
    };
    std::unique_ptr<SDL_Event, EventDeleter> waited_;  // room for an event that WaitForEvent took
    bool hasWaited_ = false;             // it holds one that is not yet handled
};

// A screenshot file name for now: "screenshot-2026-01-31-12-00-05.png".
std::string ScreenshotName();

}  // namespace engine
