#pragma once
// Shakes a camera: its local position within a square of `magnitude`, or its roll within
// `magnitude` degrees, anew in every frame for `duration` seconds of game time. Each shake is a
// routine of its own: several may run at once, and each puts back, at its own end, what it found
// when it started (a shake started during another one finds, and so puts back, a shaken value).

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Transform;
}

namespace game {

class CameraShake : public engine::Component {
  public:
    engine::Ref<engine::Transform> cameraTransform;

    // The first offset is applied in the call itself when `duration` is above 0; with 0 or less
    // nothing moves.
    void ShakePosition(float duration, float magnitude);
    void ShakeRotation(float duration, float magnitude);

  private:
    enum class Kind { Position, Roll };
    engine::Routine Shaking(engine::Ref<engine::Transform> camera, float duration, float magnitude,
                            Kind kind);
    engine::Transform* Camera() const;
};

}  // namespace game
