#pragma once
// How the pointer input sees the items: their rank under the pointer, and what a drag moves.

#include <cstdint>

#include "engine/core/transform.h"
#include "engine/render/sprite.h"

namespace game {

class ISorting {
  public:
    virtual ~ISorting() = default;
    // The larger value is on top.
    virtual int32_t SortingOrder() const = 0;
};

class IDraggable {
  public:
    virtual ~IDraggable() = default;
    virtual engine::Transform& MyTransform() const = 0;
    virtual void OnBeginDrag() = 0;
    virtual void OnEndDrag() = 0;
};

// The items rank by their sprite renderer; one without a renderer ranks lowest.
int32_t SortingOrderOf(const engine::Ref<engine::SpriteRenderer>& spriteRenderer);
// What an editor fills in when validating an item: its own object's sprite renderer, if unset.
void FillSpriteRenderer(engine::Ref<engine::SpriteRenderer>& spriteRenderer, const engine::Component& item);

}  // namespace game
