#pragma once
// A tween set up in content on the object it animates: it moves, turns, scales or fades the
// object from where it stands when it first plays to the end value (or by it, when relative). It
// plays once the object is created (with autoPlay), and callback lists may play, restart and
// stop it.
//
// Content: { "type": "TweenAnimation", "animationType": "LocalMove", "endValue": [0, 0.2, 0],
//            "isRelative": true, "duration": 0.6, "ease": "InOutSine", "loops": -1, "loopType": "Yoyo" }
// A fade ("Fade", to endAlpha) changes the object's sprite renderer, UI graphic or canvas group.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace game {

class TweenAnimation : public engine::Component {
  public:
    enum class Type : int32_t { Move = 0, LocalMove = 1, Rotate = 2, LocalRotate = 3, Scale = 4, Fade = 5 };

    Type animationType = Type::LocalMove;
    engine::Vec3 endValue;  // a position, Euler angles in degrees or a scale
    float endAlpha = 0;     // the end of a fade
    bool isRelative = false;
    float duration = 1;
    float delay = 0;
    engine::Ease ease = engine::Ease::OutQuad;
    int32_t loops = 1;  // -1: for ever
    engine::LoopType loopType = engine::LoopType::Restart;
    bool autoPlay = true;

    // Plays from the beginning unless it plays already.
    void Play();
    // Back to the values it started from when it first played, and plays again, delay included.
    void Restart();
    // Stops where it is.
    void Stop();
    bool IsPlaying() const { return tween.IsPlaying(); }

    void OnCreate() override;

  private:
    void TakeStartValues();
    void Apply(float progress);

    engine::Tween tween;
    bool started = false;
    engine::Vec3 from, to;
    engine::Quat fromRotation, toRotation;
    float fromAlpha = 1;
    engine::Ref<engine::Component> faded;  // what a fade changes
};

}  // namespace game
