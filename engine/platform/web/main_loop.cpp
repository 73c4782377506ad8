#include "engine/platform/main_loop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <utility>

namespace engine::platform {

namespace {

// The one loop of the page; the browser calls it, so it lives outside any stack.
std::function<bool()>& PageFrame() {
    static std::function<bool()> frame;
    return frame;
}

// The page counts the frames run (Module.trinkitFrames), for whoever watches it: a test, a
// measurement.
void RunPageFrame(void*) {
    EM_ASM({ Module.trinkitFrames = (Module.trinkitFrames || 0) + 1; });
    if (PageFrame() && !PageFrame()()) {
        PageFrame() = nullptr;
        emscripten_cancel_main_loop();
    }
}

// The browser runs no more animation frames once the page is hidden, so the frame that sees
// the page go (SDL queued its event just before: its listener came first) runs at once, and with
// it the app's pause and its save.
EM_BOOL RunFrameAsHidden(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (event->hidden && PageFrame()) RunPageFrame(nullptr);
    return EM_FALSE;
}

}  // namespace

bool HandLoopToSystem(std::function<bool()> frame) {
    PageFrame() = std::move(frame);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, RunFrameAsHidden);
    // Once per animation frame (the display's rate, paused by the browser while the page is
    // hidden). Simulating an infinite loop leaves the caller here for good: its stack frames
    // stay allocated and their objects alive, as a desktop loop's would.
    emscripten_set_main_loop_arg(RunPageFrame, nullptr, 0, 1);
    return true;
}

bool DataFolderNeedsPersisting() { return true; }

// The page's pre-run script mounted IndexedDB at /data (pre.js); a sync that is still running
// when another is asked for runs once more after it.
void PersistDataFolder() {
    MAIN_THREAD_ASYNC_EM_ASM({ if (Module.trinkitPersist) Module.trinkitPersist(); });
}

}  // namespace engine::platform
