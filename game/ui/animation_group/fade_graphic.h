#pragma once
// Fades the colour alpha of one UI graphic (an image or a text).

#include "engine/core/object.h"
#include "engine/ui/ui_graphic.h"
#include "game/ui/animation_group/animation_base.h"

namespace game {

class FadeGraphic : public AnimationBase {
  public:
    engine::Ref<engine::UIGraphic> graphic;

    void Init(int32_t state) override;
    void Forward() override;
    void Backward() override;
};

}  // namespace game
