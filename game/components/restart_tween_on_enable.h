#pragma once
// Plays its object's tween animation from the beginning whenever the object becomes active.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/components/tween_animation.h"

namespace game {

class RestartTweenOnEnable : public engine::Component {
  public:
    engine::Ref<TweenAnimation> tweenAnimation;  // the one on the same object unless content names another

    void OnValidate() override;
    void OnEnable() override;

  private:
    bool reportedMissing = false;
};

}  // namespace game
