/*
 * Turns a tap or a drag into queued pointer events, one stage at a time. Each Next() call queues
 * the events of one step and returns true, and Play runs the caller's step callback between calls.
 * A tap goes from Press to Release, a drag passes through Move for as long as its time lasts, and
 * Done makes Next() return false.
 */
#include "engine/input/input.h"

namespace engine::input {

namespace {
void Queue(InputEvent::Kind kind, Vec2 at) {
    Push({kind, at});
}
}  // namespace

PointerGesture PointerGesture::Tap(Vec2 at) {
    PointerGesture g;
    g.from_ = g.to_ = at;
    return g;
}

PointerGesture PointerGesture::Drag(Vec2 from, Vec2 to, double seconds) {
    PointerGesture g = Tap(from);
    g.drag_ = true;
    g.to_ = to;
    g.seconds_ = seconds;
    return g;
}

bool PointerGesture::Next() {
    // A drag's moves follow the run's clock; without a run there is nothing to drag in.
    Runtime* r = drag_ ? Runtime::TryCurrent() : nullptr;
    if (drag_ && !r) stage_ = Stage::Done;
    switch (stage_) {
        case Stage::Press:
            Queue(InputEvent::Kind::PointerMove, from_);
            Queue(InputEvent::Kind::PointerDown, from_);
            if (r) start_ = r->GetClock().Realtime();
            stage_ = drag_ ? Stage::Move : Stage::Release;
            return true;
        case Stage::Move:
            // With seconds_ at 0.5 and 0.2 elapsed, the pointer is 40% along. The 1e-9 absorbs
            // rounding at the end, and a zero duration skips the division. r is set here, since a
            // drag without a runtime became Done above.
            if (double elapsed = r->GetClock().Realtime() - start_; elapsed + 1e-9 < seconds_) {
                Queue(InputEvent::Kind::PointerMove, from_ + (to_ - from_) * static_cast<float>(elapsed / seconds_));
                return true;
            }
            Queue(InputEvent::Kind::PointerMove, to_);
            [[fallthrough]];
        case Stage::Release:
            Queue(InputEvent::Kind::PointerUp, to_);
            stage_ = Stage::Done;
            return true;
        case Stage::Done:
            break;
    }
    return false;
}

static void Play(PointerGesture gesture, const std::function<bool()>& step) {
    while (gesture.Next())
        if (!step()) return;
}

void PlayTap(Vec2 at, const std::function<bool()>& step) {
    Play(PointerGesture::Tap(at), step);
}

void PlayDrag(Vec2 from, Vec2 to, double seconds, const std::function<bool()>& step) {
    Play(PointerGesture::Drag(from, to, seconds), step);
}

}  // namespace engine::input
