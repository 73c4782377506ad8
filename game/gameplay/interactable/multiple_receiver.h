#pragma once
// Accepts a dropped item whose id is one of its own ids, and passes that id on.

#include <cstdint>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "game/gameplay/interactable/sorting.h"

namespace game {

class MultipleReceiver : public engine::Component, public ISorting {
  public:
    std::vector<int32_t> ids;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::CallbackList<int32_t> onReceived;

    const std::vector<int32_t>& Ids() const { return ids; }
    int32_t SortingOrder() const override { return SortingOrderOf(spriteRenderer); }
    bool Accepts(int32_t itemId) const;
    void OnReceived(int32_t id);
    void OnValidate() override { FillSpriteRenderer(spriteRenderer, *this); }
};

}  // namespace game
