/*
 * Feeds queued events into the pointer, touch, scroll and back-key state that game code reads
 * through the free functions at the end. BeforeUpdate clears the last frame's one-frame results,
 * refreshes the capture lists, then hands events to Apply until one reports a press or release.
 * Apply offers each event except the back key to Capture first, and what Capture claims leaves the
 * game's state untouched. A claimed press is remembered until its release, so both ends of it go
 * the same way.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <utility>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/input/pointer_capture.h"

namespace engine {

InputSystem* InputSystem::Current() {
    Runtime* r = Runtime::TryCurrent();
    return r ? r->FindSystem<InputSystem>() : nullptr;
}

Touch* InputSystem::FindTouch(int64_t finger) {
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == finger; });
    return it == touches_.end() ? nullptr : &*it;
}

// The position follows even when the button is already held, but pressed_ is set only on the
// change from up to down.
void InputSystem::PrimaryDown(Vec2 at) {
    position_ = at;
    if (held_) return;
    held_ = true;
    pressed_ = true;
}

void InputSystem::PrimaryUp(Vec2 at) {
    position_ = at;
    if (!held_) return;
    held_ = false;
    released_ = true;
}

PointerCapture* InputSystem::CaptureAt(Vec2 at) const {
    // A hit here vetoes every capture, whatever its place in the system order.
    for (const PointerOverCaptures* o : overCaptures_)
        if (o->HoldsPress(at)) return nullptr;
    for (PointerCapture* c : captures_)
        if (c->TakesPress(at)) return c;
    return nullptr;
}

bool InputSystem::HoldsPressesBack() {
    double now = runtime_.GetClock().UnscaledNow();
    // Each call also renews the time stamp while a cover is up. With a cover last seen at 10.0, a
    // press at 10.2 is held back and one at 10.25 is not.
    if (std::any_of(captures_.begin(), captures_.end(), [](const PointerCapture* c) { return c->CoversScreen(); }))
        coveredAt_ = now;
    return now - coveredAt_ < kAfterCoverSeconds;
}

bool InputSystem::Capture(const InputEvent& e) {
    using K = InputEvent::Kind;
    auto finger = std::find_if(capturedFingers_.begin(), capturedFingers_.end(),
                               [&](const CapturedFinger& f) { return f.finger == e.finger; });
    // Computed before the switch adds or removes a finger; fingers held back with a null capture
    // do not count.
    bool taking = mouseCapture_ != nullptr ||
                  std::any_of(capturedFingers_.begin(), capturedFingers_.end(),
                              [](const CapturedFinger& f) { return f.capture != nullptr; });
    switch (e.kind) {
        case K::PointerDown: {
            if (held_ || mouseCapture_ || mouseHeldBack_) return false;
            PointerCapture* c = CaptureAt(e.position);
            // The flag is both stored and returned: when set, it swallows this press now and its
            // release later.
            if (!c) return mouseHeldBack_ = HoldsPressesBack();
            mouseCapture_ = c;
            Guard("captured press", [&] { c->CapturedPress(e.position); });
            return true;
        }
        case K::PointerMove:
            // The game's pointer stays where the press left it.
            return mouseCapture_ != nullptr || mouseHeldBack_;
        case K::PointerUp: {
            // The game never saw this press, so its release must not reach it either.
            if (std::exchange(mouseHeldBack_, false)) return true;
            if (!mouseCapture_) return false;
            PointerCapture* c = std::exchange(mouseCapture_, nullptr);
            Guard("captured release", [&] { c->CapturedRelease(e.position, false); });
            return true;
        }
        case K::TouchDown: {
            if (finger != capturedFingers_.end() || FindTouch(e.finger)) return false;
            PointerCapture* c = CaptureAt(e.position);
            if (!c) {
                if (!HoldsPressesBack()) return false;
                // The null capture keeps the finger's later moves and release from the game
                // without calling anyone.
                capturedFingers_.push_back({e.finger, nullptr});  // held back up to its release
                return true;
            }
            capturedFingers_.push_back({e.finger, taking ? nullptr : c});
            if (!taking) Guard("captured press", [&] { c->CapturedPress(e.position); });
            return true;
        }
        case K::TouchMove:
            return finger != capturedFingers_.end();
        case K::TouchUp:
        case K::TouchCancel: {
            if (finger == capturedFingers_.end()) return false;
            // Copied out first, because the erase invalidates the iterator.
            PointerCapture* c = finger->capture;
            capturedFingers_.erase(finger);
            if (c) Guard("captured release", [&] { c->CapturedRelease(e.position, e.kind == K::TouchCancel); });
            return true;
        }
        case K::Scroll:
            return CaptureAt(position_) != nullptr;  // the wheel over an ad scrolls nothing below
        case K::Back:
            return false;  // not a pointer's (Apply)
    }
    return false;
}

bool InputSystem::Apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    if (e.kind == K::Back) {
        // Read from the captures collected at the start of this frame. Even a back press that is
        // dropped returns true and ends the frame's batch.
        back_ = std::none_of(captures_.begin(), captures_.end(),
                             [](const PointerCapture* c) { return c->CoversScreen(); });
        return true;
    }
    // Claimed presses and releases end the batch as the game's own do; claimed moves and scrolls
    // let it run on.
    if (Capture(e)) return e.kind != K::PointerMove && e.kind != K::TouchMove && e.kind != K::Scroll;
    switch (e.kind) {
        case K::PointerDown:
            if (held_) return false;
            primaryIsTouch_ = false;
            PrimaryDown(e.position);
            return true;
        case K::PointerMove:
            // While a finger drives the primary pointer, mouse moves and mouse releases are
            // ignored.
            if (!(held_ && primaryIsTouch_)) position_ = e.position;
            return false;
        case K::PointerUp:
            if (!held_ || primaryIsTouch_) return false;
            PrimaryUp(e.position);
            return true;
        case K::Scroll:
            scroll_ += e.scroll;
            return false;
        case K::TouchDown: {
            if (FindTouch(e.finger)) return false;
            touches_.push_back({e.finger, e.position, {}, TouchPhase::Began});
            // Only a touch that lands while nothing is held becomes primary. If that finger lifts,
            // another one still down does not take over; the next new touch does.
            if (!held_) {
                primaryIsTouch_ = true;
                primaryFinger_ = e.finger;
                PrimaryDown(e.position);
            }
            return true;
        }
        case K::TouchMove: {
            Touch* t = FindTouch(e.finger);
            if (!t) return false;
            // The delta must be added before the position is overwritten. Moves from x 10 to 14 to
            // 20 in one frame sum to 4 + 6 = 10.
            t->delta += e.position - t->position;
            t->position = e.position;
            if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
            if (held_ && primaryIsTouch_ && primaryFinger_ == e.finger) position_ = e.position;
            return false;
        }
        case K::Back:
            return true;  // handled above
        case K::TouchUp:
        case K::TouchCancel: {
            Touch* t = FindTouch(e.finger);
            if (!t) return false;
            t->delta += e.position - t->position;
            t->position = e.position;
            // The touch stays listed for this frame so the game can see how it ended. A cancel
            // also counts as a release of the primary pointer.
            t->phase = e.kind == K::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            if (held_ && primaryIsTouch_ && primaryFinger_ == e.finger) PrimaryUp(e.position);
            return true;
        }
    }
    return false;
}

void InputSystem::BeforeUpdate() {
    pressed_ = released_ = back_ = false;
    scroll_ = 0;
    // Ended touches go before the phases are reset; otherwise they would turn Stationary and stay
    // in the list.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = {};
    }
    runtime_.CollectSystems(captures_);
    runtime_.CollectSystems(overCaptures_);
    HoldsPressesBack();  // notes a cover that went during the last frame's work
    // Only the applied front of the queue is removed. With move, down, move, up queued, this frame
    // takes move and down, and the next takes move and up.
    size_t used = 0;
    while (used < queue_.size())
        if (Apply(queue_[used++])) break;
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(used));
}

namespace input {

namespace {
const InputSystem* System() {
    return InputSystem::Current();
}
// Touches returns a reference, so the empty result needs an object that outlives the call.
const std::vector<Touch> kNoTouches;
}  // namespace

bool PrimaryPressed() {
    return System() && System()->PrimaryPressed();
}
bool PrimaryReleased() {
    return System() && System()->PrimaryReleased();
}
bool PrimaryHeld() {
    return System() && System()->PrimaryHeld();
}
Vec3 PointerPosition() {
    return System() ? Vec3(System()->PointerPosition()) : Vec3{};
}
float ScrollDelta() {
    return System() ? System()->ScrollDelta() : 0;
}
const std::vector<Touch>& Touches() {
    return System() ? System()->Touches() : kNoTouches;
}
bool BackPressed() {
    return System() && System()->BackPressed();
}
// Taking clears the flag, so a second caller in the same frame gets false.
bool TakeBack() {
    InputSystem* s = InputSystem::Current();
    return s && s->TakeBack();
}

// The event changes nothing until BeforeUpdate reaches it; without a running engine it is logged
// and dropped.
void Push(const InputEvent& event) {
    if (InputSystem* s = InputSystem::Current())
        s->Push(event);
    else
        log::Error("Input was given without a running engine");
}

}  // namespace input

static StandardSystem inputSystem(100, [](Runtime& r) { r.AddSystem(std::make_unique<InputSystem>(r)); });

}  // namespace engine
