/*
 * Shared helpers that give item components their sorting order and fill in a renderer left unset.
 */
#include "game/gameplay/interactable/sorting.h"

#include <limits>

#include "engine/core/scene_object.h"

namespace game {

int32_t SortingOrderOf(const engine::Ref<engine::SpriteRenderer>& spriteRenderer) {
    const engine::SpriteRenderer* sr = spriteRenderer.Get();
    // An item without a renderer ranks lowest, yet it can still be picked when nothing else is
    // hit.
    return sr ? sr->SortingOrder() : std::numeric_limits<int32_t>::min();
}

void FillSpriteRenderer(engine::Ref<engine::SpriteRenderer>& spriteRenderer, const engine::Component& item) {
    if (!spriteRenderer) spriteRenderer = item.GetComponent<engine::SpriteRenderer>();
}

}  // namespace game
