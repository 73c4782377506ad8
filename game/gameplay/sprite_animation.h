#pragma once
// Shows a list of sprites one after another on its object's sprite renderer, once or in a loop.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/render/sprite.h"

namespace game {

class SpriteAnimation : public engine::Component {
  public:
    bool isPlayOnAwake = true;
    bool isLooping = true;
    float interval = 0;
    std::vector<std::shared_ptr<engine::Sprite>> sprites;

    // Starts the animation; one that already plays goes on beside the new one.
    void Play();

    void OnCreate() override;

  private:
    engine::Routine Animate();

    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    // Made once when created: a later change of `interval` does not change the speed.
    engine::WaitSeconds wait;
};

}  // namespace game
