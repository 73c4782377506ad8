/*
 * Writes a fixed sorting order into a sprite renderer each time Change is called. The value is
 * absolute, so repeated calls give the same result, and the earlier order is not kept for a way
 * back.
 */
#include "game/gameplay/change_sorting_order.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace game {

void ChangeSortingOrder::Change() {
    engine::SpriteRenderer* sr = spriteRenderer.Get();
    if (!sr) {
        engine::log::Error("ChangeSortingOrder '" + Name() + "' has no sprite renderer");
        return;
    }
    sr->SetSortingOrder(sortOrder);
}

void ChangeSortingOrder::OnValidate() {
    // Fills only an empty reference, so a renderer that was assigned, even one on another object,
    // stays.
    if (!spriteRenderer) spriteRenderer = GetComponent<engine::SpriteRenderer>();
}

static engine::TypeRegistration<ChangeSortingOrder> registration("ChangeSortingOrder", [](auto& t) {
    t.Describe("Sets a sprite renderer's sorting order when a callback list asks, which also changes what "
               "the pointer picks.");
    t.Field("sortOrder", &ChangeSortingOrder::sortOrder);
    t.Field("spriteRenderer", &ChangeSortingOrder::spriteRenderer);
    t.Op("Change", &ChangeSortingOrder::Change);
});

}  // namespace game
