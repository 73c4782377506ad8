#include "engine/render/window.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/platform/display.h"
#include "engine/platform/memory.h"
#include "engine/render/renderer.h"

namespace engine {

std::unique_ptr<GameWindow> GameWindow::Open(int width, int height, std::string& why) {
    if (!platform::DisplayReachable(why)) return nullptr;
    // A phone's back button comes to the game as a key (SDLK_AC_BACK) instead of ending the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    SDL_Window* w = SDL_CreateWindow("Trinkit", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        // The reason is read before the subsystem is shut down, since later SDL calls may replace
        // the error text. No GameWindow exists yet whose destructor could do the shutdown.
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w, 180, 320);
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<GameWindow>(new GameWindow(w));
}

GameWindow::~GameWindow() {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GameWindow::DrawableSize(int& width, int& height) const {
    SDL_GetWindowSizeInPixels(window_, &width, &height);
}

std::string ScreenshotName() {
    std::string stamp = DateTime::LocalNow().ToString();  // "YYYY-MM-DD hh:mm:ss"
    // Colons are not allowed in file names on Windows. Two names asked for within the same second
    // are equal.
    for (char& c : stamp)
        if (c == ' ' || c == ':') c = '-';
    return "screenshot-" + stamp + ".png";
}

void GameWindow::SetInBackground(Runtime& runtime, bool background) {
    // A phone says both that the app goes away and that its window is minimised: one pause.
    if (background == inBackground_) return;
    // Changed before the notification goes out, so that a nested call with the same value returns
    // at once.
    inBackground_ = background;
    runtime.SendAppPause(background);
}

void GameWindow::EventDeleter::operator()(SDL_Event* e) const { delete e; }

bool GameWindow::WaitForEvent(double seconds) {
    if (hasWaited_) return true;
    const int ms = seconds >= 1e6 ? 1'000'000'000 : static_cast<int>(seconds * 1000);
    // The event is taken here and handed on first by HandleEvents: one left in SDL's queue may lie
    // behind the mark of SDL's last look at the system's events, where HandleEvents' poll stops.
    if (!waited_) waited_.reset(new SDL_Event());
    hasWaited_ = (ms > 0 ? SDL_WaitEventTimeout(waited_.get(), ms) : SDL_PollEvent(waited_.get())) == 1;
    return hasWaited_;
}

bool GameWindow::HandleEvents(Runtime& runtime) {
    if (std::exchange(hasWaited_, false)) Handle(runtime, *waited_);
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(runtime, e);
    return !closed_;
}

void GameWindow::Handle(Runtime& runtime, const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:  // the system ends the app: it quits as a closed window does
            closed_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            SetInBackground(runtime, true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetInBackground(runtime, false);
            break;
        case SDL_APP_LOWMEMORY:
            log::Warning("The system is low on memory");
            platform::ReturnFreedMemory();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            shownSpoiled_ = true;
            break;
        case SDL_WINDOWEVENT:
            shownSpoiled_ = true;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    int w = 0, h = 0;
                    DrawableSize(w, h);
                    runtime.Get<Device>().SetScreenSize(w, h);
                    break;
                }
                case SDL_WINDOWEVENT_CLOSE:
                    closed_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    runtime.GetWorld().SendAppFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    runtime.GetWorld().SendAppFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:  // a browser's page that is hidden
                    SetInBackground(runtime, true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    SetInBackground(runtime, false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F12) {
                if (!e.key.repeat) WriteScreenshot(runtime, ScreenshotName());
            } else {
                HandleSdlEvent(e);  // the back key
            }
            break;
        default:
            HandleSdlEvent(e);
            break;
    }
}

}  // namespace engine
