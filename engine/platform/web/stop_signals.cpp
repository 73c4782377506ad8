#include "engine/platform/stop_signals.h"

namespace engine::platform {

// A page has no signals: its life comes as visibility (the app's pause and resume) and as the
// page's end, which SDL reports as the app terminating.
void CatchStopSignals() {}

bool StopRequested() {
    return false;
}

}  // namespace engine::platform
