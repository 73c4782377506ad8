#pragma once
// What tells the player that an act did nothing: a short side-to-side wobble of the item (a turn
// back and forth about its own centre that dies away and leaves the item exactly as it was, so
// its place, and with it the rules, stay as they are). A refused drop adds a soft sound and a
// light haptic pulse (where the device has haptics and the vibration switch is on).

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"

namespace game {

class ItemShake : public engine::Component {
  public:
    static constexpr float Duration = 0.3f;
    static constexpr float Degrees = 9.0f;
    static constexpr float Wobbles = 3.0f;

    // A tap on an item that does nothing yet: the wobble only, logged "shake <item>".
    static void Shake(engine::Transform& item);
    // A drop that nothing takes, as the item is back where the drag began: the wobble, the
    // refused sound and a light pulse, logged "drop refused <item>".
    static void Refuse(engine::Transform& item);

    void OnDisable() override { Settle(); }

  private:
    void Start();
    void Turn(float progress);
    // Back to the rotation it had before the wobble; the wobble ends.
    void Settle();

    engine::Quat rest;
    float progress = 0;
    // A tween, so that whoever waits for the level to come to rest waits for the wobble too.
    engine::Tween tween;
    bool running = false;
};

}  // namespace game
