#pragma once
// A request from outside to end the run: Ctrl+C or a termination request on a desktop (SIGINT,
// SIGTERM). The frame loops, headless and in a window, look at the request before every frame and
// quit normally, so the record is saved as at any quit. A second request ends the program at
// once, for a quit that hangs.

namespace engine::platform {

void CatchStopSignals();
bool StopRequested();

}  // namespace engine::platform
