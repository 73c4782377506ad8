#pragma once
// Ctrl+C (SIGINT) and SIGTERM ask a run to end. The frame loops, headless and in a window, look
// at the request before every frame and quit normally, so the record is saved as at any quit.
// A second signal ends the program at once, for a quit that hangs.

namespace app {

void CatchStopSignals();
bool StopRequested();

}  // namespace app
