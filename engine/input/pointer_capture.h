#pragma once
// What lies over the game and takes the pointer where it lies: an ad on screen, a dialog of a
// service. A system that is also a PointerCapture is asked, in system order, when a press comes
// (the mouse button, or a finger) whether it takes a press at that point. A press it takes goes
// to it, with everything of that pointer until the release; the game sees none of it: no
// pressed, held or released, no touch, and so no UI event either. What lies over the captures in
// turn (PointerOverCaptures, below) keeps its presses from them.

#include "engine/core/math.h"

namespace engine {

class PointerCapture {
  public:
    virtual ~PointerCapture() = default;
    // Whether a press at this screen point (pixels, origin bottom-left) is taken.
    virtual bool TakesPress(Vec2 screenPoint) const = 0;
    // A taken press, and its end: a release where the pointer let go, or a touch that the
    // system cancelled (`canceled`), which should do nothing.
    virtual void CapturedPress(Vec2 screenPoint) = 0;
    virtual void CapturedRelease(Vec2 screenPoint, bool canceled) = 0;
    // Whether it lies over the whole screen now (a full-screen ad, a dialog): the back key goes to
    // nothing below it then.
    virtual bool CoversScreen() const { return false; }
};

// What is drawn above the captures (DrawLayer::DrawTop) and so takes the presses that land on it
// before them: a system that is also a PointerOverCaptures is asked first, and a press that it
// holds goes to the game, as if no capture lay at that point.
class PointerOverCaptures {
  public:
    virtual ~PointerOverCaptures() = default;
    // Whether a press at this screen point (pixels, origin bottom-left) lands on it.
    virtual bool HoldsPress(Vec2 screenPoint) const = 0;
};

}  // namespace engine
