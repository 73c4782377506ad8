#pragma once
// Flies an object onto another one (position, and optionally rotation and scale), then fires.

#include "engine/core/callback_list.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace game {

class MoveToTarget : public engine::Component {
  public:
    bool tweenRotation = false;
    bool tweenScale = false;
    float duration = 0.5f;
    engine::Ref<engine::Transform> movingTransform;
    engine::Ref<engine::Transform> targetTransform;
    engine::CallbackList<> onComplete;

    // The target's placement is read at the moment of the call.
    void Move();
};

}  // namespace game
