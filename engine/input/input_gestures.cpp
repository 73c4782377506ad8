/*
 * Plays taps and drags by queueing mouse events and calling `step` to run the frames in which they
 * are seen.
 */
#include "engine/input/input.h"

namespace engine::input {

namespace {
void Queue(InputEvent::Kind kind, Vec2 at) {
    Push({kind, at});
}
}  // namespace

void PlayTap(Vec2 at, const std::function<bool()>& step) {
    Queue(InputEvent::Kind::PointerMove, at);
    Queue(InputEvent::Kind::PointerDown, at);
    // The move and the press share this frame, since a move does not end the frame's events.
    if (!step()) return;
    Queue(InputEvent::Kind::PointerUp, at);
    step();
}

void PlayDrag(Vec2 from, Vec2 to, double seconds, const std::function<bool()>& step) {
    Runtime* r = Runtime::TryCurrent();
    if (!r) return;
    Queue(InputEvent::Kind::PointerMove, from);
    Queue(InputEvent::Kind::PointerDown, from);
    const double start = r->GetClock().Realtime();
    if (!step()) return;
    for (;;) {
        double elapsed = r->GetClock().Realtime() - start;
        // Checked before the division, so zero seconds goes straight to the release. Halfway
        // through the time, f is 0.5 and the pointer is midway.
        if (elapsed + 1e-9 >= seconds) break;
        auto f = static_cast<float>(elapsed / seconds);
        Queue(InputEvent::Kind::PointerMove, from + (to - from) * f);
        if (!step()) return;
    }
    Queue(InputEvent::Kind::PointerMove, to);
    Queue(InputEvent::Kind::PointerUp, to);
    step();
}

}  // namespace engine::input
