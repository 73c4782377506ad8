#pragma once
// Results that move, turn or scale an object with a linear tween of `duration` seconds.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/gameplay/result/result.h"

namespace game {

// To where `target` is at the moment the result happens (world position).
class MoveToTargetResult : public Result {
  public:
    float duration = 0.5f;
    engine::Ref<engine::Transform> moving;
    engine::Ref<engine::Transform> target;

    void Happen() override;
};

// To a fixed world position.
class MoveTransform : public Result {
  public:
    float duration = 0.5f;
    engine::Vec3 destination;
    engine::Ref<engine::Transform> transform;

    void Happen() override;
};

// To world Euler angles in degrees, through the angles themselves: 720 about z turns twice.
class Rotate : public Result {
  public:
    float duration = 0.5f;
    engine::Vec3 endValue;
    engine::Ref<engine::Transform> transform;

    void Happen() override;
};

// To a local scale.
class Scale : public Result {
  public:
    float duration = 0.5f;
    engine::Vec3 endScale;
    engine::Ref<engine::Transform> transform;

    void Happen() override;
};

}  // namespace game
