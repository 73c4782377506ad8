#pragma once
// Fades the opacity of a whole UI subtree.

#include "engine/core/object.h"
#include "engine/ui/canvas_group.h"
#include "game/ui/animation_group/animation_base.h"

namespace game {

class FadeCanvasGroup : public AnimationBase {
  public:
    engine::Ref<engine::CanvasGroup> canvasGroup;

    void Init(int32_t state) override;
    void Forward() override;
    void Backward() override;
};

}  // namespace game
