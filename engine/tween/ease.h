#pragma once
// Easing: how a tween's progress follows its normalised time. Linear and the standard set (quad,
// cubic, quart, quint, sine, expo, circ, back, elastic, bounce), each in, out and in-out.
// Content names them by value name ("OutQuad").

#include <cstdint>

namespace engine {

enum class Ease : int32_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The usual overshoot of the back eases (about 10 % beyond the end for OutBack).
inline constexpr float kBackOvershoot = 1.70158f;

// Progress at normalised time t (clamped to 0..1): 0 at the start and 1 at the end; back and
// elastic eases leave 0..1 on the way.
float EaseValue(Ease ease, float t);

}  // namespace engine
