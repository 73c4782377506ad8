#pragma once
// The press animation that buttons with click feedback share: its length, how far it scales and
// the curve that drives it.
//
// Content: { "type": "ButtonClickConfig", "Duration": 0.25, "Scale": 0.9,
//            "Curve": [[0, 0, 0, 4], [0.5, 1, 0, 0], [1, 0, -4, 0]] }

#include "engine/core/asset.h"
#include "engine/tween/curve.h"

namespace game {

class ButtonClickConfig : public engine::Asset {
  public:
    static constexpr float MinValue = 0.01f;
    static constexpr float MaxValue = 1.0f;

    float Duration = 0.25f;
    float Scale = 0.9f;
    // Progress toward Scale over normalised time; one that rises and falls back to 0 presses and releases.
    engine::AnimationCurve Curve;

    // Holds Duration and Scale in 0.01..1, with a warning for a value outside.
    void AfterRead();
};

}  // namespace game
