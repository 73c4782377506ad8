#pragma once
// Sets a sprite renderer's sorting order on request, which also changes what the pointer picks.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/render/sprite.h"

namespace game {

class ChangeSortingOrder : public engine::Component {
  public:
    int32_t sortOrder = 0;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    void Change();
    void OnValidate() override;
};

}  // namespace game
