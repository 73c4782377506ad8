#pragma once
// Accepts a dropped item whose id matches its own (or any item with id -1).

#include <cstdint>

#include "engine/core/callback_list.h"
#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "game/gameplay/interactable/sorting.h"

namespace game {

class Receiver : public engine::Component, public ISorting {
  public:
    static constexpr int32_t kAnyItem = -1;

    int32_t id = 0;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::CallbackList<> onReceived;

    int32_t Id() const { return id; }
    int32_t SortingOrder() const override { return SortingOrderOf(spriteRenderer); }
    bool Accepts(int32_t itemId) const { return id == itemId || id == kAnyItem; }
    void OnReceived() { onReceived.Invoke(); }
    void OnValidate() override { FillSpriteRenderer(spriteRenderer, *this); }
};

}  // namespace game
