#include "engine/platform/main_loop.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/stack.h>

#include <utility>

// EM_ASM names its arguments $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

namespace engine::platform {

namespace {

// The one loop of the page; the browser calls it, so it lives outside any stack.
std::function<bool()>& PageFrame() {
    static std::function<bool()> frame;
    return frame;
}

// Where the stack stood when the loop was handed over. Leaving the caller for good unwinds the
// stack only as far as the outermost call that may throw (main's own call of the run), which
// frees the frames of the run's objects for whatever comes next; each frame therefore runs below
// the place they keep, as a desktop loop's frames would.
uintptr_t& LoopStack() {
    static uintptr_t at = 0;
    return at;
}

// The page counts the frames run (Module.trinkitFrames), keeps the time of the first one since
// the page began loading (Module.trinkitFirstFrameAt) and the milliseconds that the last 1,000
// took (Module.trinkitFrameMs), for whoever watches it: a test, a measurement.
void RunPageFrame(void*) {
    EM_ASM(
        {
            var start = performance.now();
            if (!Module.trinkitFrames) {
                Module.trinkitFrames = 0;
                Module.trinkitFirstFrameAt = start;
                Module.trinkitFrameMs = [];
            }
            Module.trinkitFrames++;
            var sp = stackSave();
            stackRestore($0);
            try {
                _trinkit_page_frame();
            } finally {
                stackRestore(sp);
                Module.trinkitFrameMs.push(performance.now() - start);
                if (Module.trinkitFrameMs.length > 1000) Module.trinkitFrameMs.shift();
            }
        },
        LoopStack());
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void trinkit_page_frame() {
    if (PageFrame() && !PageFrame()()) {
        PageFrame() = nullptr;
        emscripten_cancel_main_loop();
        // The run is over (a script's last line, say): the page says so (Module.trinkitEnded).
        EM_ASM({
            Module.trinkitEnded = true;
            if (Module.onTrinkitEnded) Module.onTrinkitEnded();
        });
    }
}

namespace {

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
    LoopStack() = emscripten_stack_get_current();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, RunFrameAsHidden);
    // Once per animation frame (the display's rate, paused by the browser while the page is
    // hidden). Simulating an infinite loop leaves the caller here for good: its stack frames
    // stay allocated and their objects alive, as a desktop loop's would.
    emscripten_set_main_loop_arg(RunPageFrame, nullptr, 0, 1);
    return true;
}

bool SystemDrivesLoop() {
    return true;
}

bool DataFolderNeedsPersisting() {
    return true;
}

// The page's pre-run script mounted IndexedDB at /data (pre.js); a sync that is still running
// when another is asked for runs once more after it.
void PersistDataFolder() {
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module.trinkitPersist) Module.trinkitPersist();
    });
}

}  // namespace engine::platform
