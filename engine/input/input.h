#pragma once
// Pointer and touch input, as the game reads it once per frame: the primary button went down,
// went up or is held, the pointer position in screen pixels (origin at the bottom-left corner,
// y up), the touches with their phase and finger id, and the scroll amount.
//
// The InputSystem is fed from a queue of events: the window's SDL events (HandleSdlEvent) or
// the input script. Each frame, before the updates, it takes queued events in order up to and
// including the first one that presses or releases something, so that a press and a release
// queued together are seen in two frames and never lost. The first touch also drives the
// primary pointer, as a finger on a phone does. A press that a system over the game takes
// (engine/input/pointer_capture.h) goes to that system instead, until its release.
//
// While something of a system covers the whole screen (a full-screen ad, a dialog), and for a
// quarter of a second after it went, a press that no capture takes reaches nothing, up to its
// release: an ad that closes by itself, or whose close button the player taps once too often,
// does not hand the next tap to the button below it.
//
// The back key (a phone's back button; Escape on a desktop) is a press of its own: it is seen in
// one frame, where the first one that takes it (TakeBack) handles it. While something of a system
// covers the screen (a full-screen ad) it goes to nobody.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/runtime.h"

union SDL_Event;

namespace engine {

class PointerCapture;
class PointerOverCaptures;

enum class TouchPhase : int32_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int64_t fingerId = 0;
    Vec2 position;
    Vec2 delta;  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        Scroll,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        Back
    };
    Kind kind = Kind::PointerMove;
    Vec2 position;
    float scroll = 0;
    int64_t finger = 0;
};

class InputSystem final : public EngineSystem {
  public:
    explicit InputSystem(Runtime& runtime) : runtime_(runtime) {}
    static InputSystem* Current();

    void BeforeUpdate() override;

    void Push(const InputEvent& event) { queue_.push_back(event); }
    size_t QueuedCount() const { return queue_.size(); }

    bool PrimaryPressed() const { return pressed_; }
    bool PrimaryReleased() const { return released_; }
    bool PrimaryHeld() const { return held_; }
    Vec2 PointerPosition() const { return position_; }
    float ScrollDelta() const { return scroll_; }
    const std::vector<Touch>& Touches() const { return touches_; }
    // The back key went down this frame and nobody has taken it yet.
    bool BackPressed() const { return back_; }
    // True once for a back press: for the one that handles it.
    bool TakeBack() { return std::exchange(back_, false); }

    // How long after the screen was last covered presses are still held back, in seconds of
    // unscaled frame time.
    static constexpr double kAfterCoverSeconds = 0.25;

  private:
    // Applies one event; true when it pressed or released something.
    bool Apply(const InputEvent& e);
    // Hands the event to a capture when it belongs to a taken press, or is a press that one
    // takes; true when it did.
    bool Capture(const InputEvent& e);
    PointerCapture* CaptureAt(Vec2 at) const;
    // Notes whether a capture covers the screen now; true when one does or did within
    // kAfterCoverSeconds, so that a press beginning now is held back.
    bool HoldsPressesBack();
    Touch* FindTouch(int64_t finger);
    void PrimaryDown(Vec2 at);
    void PrimaryUp(Vec2 at);

    // A finger that a capture took; `capture` is null for a finger that landed while another
    // taken press was still down (it is held back from the game and tells nobody).
    struct CapturedFinger {
        int64_t finger;
        PointerCapture* capture;
    };

    Runtime& runtime_;
    std::vector<PointerCapture*> captures_;  // this frame's, in system order
    std::vector<PointerOverCaptures*> overCaptures_;  // this frame's, asked before the captures
    PointerCapture* mouseCapture_ = nullptr;  // took the mouse button that is down
    bool mouseHeldBack_ = false;              // the mouse button went down while held back
    double coveredAt_ = -1e300;               // unscaled time the screen was last seen covered
    std::vector<CapturedFinger> capturedFingers_;
    std::vector<InputEvent> queue_;
    std::vector<Touch> touches_;
    bool pressed_ = false, released_ = false, held_ = false, back_ = false;
    Vec2 position_;
    float scroll_ = 0;
    bool primaryIsTouch_ = false;
    int64_t primaryFinger_ = 0;
};

// The current frame's input, for game code.
namespace input {
bool PrimaryPressed();   // went down this frame
bool PrimaryReleased();  // went up this frame
bool PrimaryHeld();
Vec3 PointerPosition();  // screen pixels, z 0
float ScrollDelta();
const std::vector<Touch>& Touches();
bool BackPressed();
bool TakeBack();
// Queues an event for the next frame (the script and the test harness feed input this way).
void Push(const InputEvent& event);

// A gesture of the primary pointer played through the queue a frame at a time. A tap is a press,
// one frame, a release and one more frame. A drag presses, moves a little every frame for
// `seconds` of real time, then releases at `to` and runs one more frame.
class PointerGesture {
  public:
    static PointerGesture Tap(Vec2 at);
    static PointerGesture Drag(Vec2 from, Vec2 to, double seconds);
    // Queues the input of the coming frame: true when that frame is to run now, false once the
    // gesture is over (it wants no more frames).
    bool Next();

  private:
    enum class Stage { Press, Move, Release, Done };
    Stage stage_ = Stage::Press;
    bool drag_ = false;
    Vec2 from_, to_;
    double seconds_ = 0;
    double start_ = 0;
};

// The same gestures played at once; `step` runs one frame and returns false once the run has
// ended.
void PlayTap(Vec2 at, const std::function<bool()>& step);
void PlayDrag(Vec2 from, Vec2 to, double seconds, const std::function<bool()>& step);
}  // namespace input

// Turns an SDL mouse, wheel or touch event, or the back key, of the window into queued input; the window loop
// passes every event here. Window coordinates are mapped to the screen size of engine::Device.
void HandleSdlEvent(const SDL_Event& event);

}  // namespace engine
