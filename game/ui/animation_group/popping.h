#pragma once
// Pops a transform in from scale 0 with an overshoot, or shrinks it away.

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/ui/animation_group/animation_base.h"

namespace game {

class Popping : public AnimationBase {
  public:
    engine::Ref<engine::Transform> transform;

    void Init(int32_t state) override;
    void Forward() override;
    void Backward() override;
};

}  // namespace game
