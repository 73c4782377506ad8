#pragma once
// Results that fade sprites: the alpha tweens linearly from `from` to `to` over `duration`.

#include <vector>

#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "game/gameplay/result/result.h"

namespace game {

class FadeSpriteRenderer : public Result {
  public:
    float duration = 0.5f;
    float from = 0;
    float to = 0;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    void Happen() override;
};

// The same fade, started for every renderer in order, all in the same frame.
class FadeSpriteRenderers : public Result {
  public:
    float duration = 0.5f;
    float from = 0;
    float to = 0;
    std::vector<engine::Ref<engine::SpriteRenderer>> spriteRenderers;

    void Happen() override;
};

}  // namespace game
