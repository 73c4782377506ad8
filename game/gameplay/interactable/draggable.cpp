/*
 * Carries out the item's side of a drag. OnBeginDrag switches the collider off, notes the position
 * and lifts the item's sprites above the rest of the world; OnEndDrag undoes all three, while
 * OnReachReceiver undoes only the lift. The raised list links these steps: it holds each lifted
 * sprite with its own and its given order, and LowerBack empties it.
 */
#include "game/gameplay/interactable/draggable.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/world_text.h"

namespace game {

void Draggable::OnCreate() {
    myTransform = &GetTransform();
    originalPosition = GetTransform().Position();
    myCollider = GetComponent<engine::Collider2D>();
}

engine::Transform& Draggable::MyTransform() const {
    engine::Transform* t = myTransform.Get();
    // Falls back to the component's own transform while the stored reference is empty, as before
    // OnCreate.
    return t ? *t : GetTransform();
}

void Draggable::SwitchCollider(bool on) {
    if (engine::Collider2D* c = myCollider.Get())
        c->SetEnabled(on);
    else
        engine::log::Error("Draggable '" + Name() + "' has no 2D collider");
}

void Draggable::RaiseAboveTheWorld() {
    // Undoes a lift still in force, so that the orders read below are the sprites' own.
    LowerBack();
    const engine::Transform& item = MyTransform();
    // 64 bits keep the shift from overflowing, and the start values lie outside the range of real
    // orders, so an untouched othersHighest means that nothing else is drawn.
    int64_t ownLowest = std::numeric_limits<int64_t>::max();
    int64_t othersHighest = std::numeric_limits<int64_t>::min();
    engine::World::Current().ForEachObject([&](engine::SceneObject& o) {
        const bool mine = o.GetTransform().IsChildOf(&item);
        // Only other objects are skipped when inactive. The item's own hidden sprites are lifted
        // too, so one switched on during the drag does not appear underneath.
        if (!mine && !o.ActiveInHierarchy()) return true;
        for (engine::SpriteRenderer* sr : o.GetComponents<engine::SpriteRenderer>()) {
            if (mine) {
                raised.push_back({sr, sr->SortingOrder(), sr->SortingOrder()});
                ownLowest = std::min<int64_t>(ownLowest, sr->SortingOrder());
            } else if (sr->Enabled()) {
                othersHighest = std::max<int64_t>(othersHighest, sr->SortingOrder());
            }
        }
        if (!mine)
            for (engine::WorldText* text : o.GetComponents<engine::WorldText>())
                if (text->Enabled()) othersHighest = std::max<int64_t>(othersHighest, text->sortingOrder);
        return true;
    });
    // Already on top (or alone): nothing to change.
    if (raised.empty() || othersHighest == std::numeric_limits<int64_t>::min() || ownLowest > othersHighest) {
        raised.clear();
        return;
    }
    // With own orders 2 and 5 and a highest other of 10, the shift is 9 and the sprites get 11 and
    // 14, keeping their order among themselves. Only the cap at the largest 32-bit value can make
    // them equal.
    const int64_t shift = othersHighest + 1 - ownLowest;
    for (Raised& r : raised) {
        r.raised = static_cast<int32_t>(
            std::min<int64_t>(r.own + shift, std::numeric_limits<int32_t>::max()));
        r.renderer->SetSortingOrder(r.raised);
    }
}

void Draggable::LowerBack() {
    // An order that something else changed during the drag (a callback list) is that one's to keep.
    for (Raised& r : raised)
        if (engine::SpriteRenderer* sr = r.renderer.Get(); sr && sr->SortingOrder() == r.raised)
            sr->SetSortingOrder(r.own);
    // With the list empty, a second call does nothing, so OnEndDrag may follow OnReachReceiver.
    raised.clear();
}

void Draggable::OnBeginDrag() {
    SwitchCollider(false);
    // Taken before the list runs, so an action that moves the item does not change where it
    // returns.
    originalPosition = MyTransform().Position();
    onBeginDrag.Invoke();
    // Comes after the list, so that sprites it shows or reorders are counted with their new state.
    RaiseAboveTheWorld();
}

void Draggable::OnEndDrag() {
    LowerBack();
    SwitchCollider(true);
    // The item is back in place before the list runs, so an action there can still move it
    // elsewhere.
    MyTransform().SetPosition(originalPosition);
    onEndDrag.Invoke();
}

void Draggable::OnReachReceiver() {
    LowerBack();
    onReachReceiver.Invoke();
}

static engine::TypeRegistration<Draggable> registration("Draggable", [](auto& t) {
    t.Describe("An item the player drags onto a receiver of the same id: its lists run as the drag begins, "
               "ends and reaches a receiver.");
    t.Field("id", &Draggable::id);
    t.Field("spriteRenderer", &Draggable::spriteRenderer);
    t.Field("onBeginDrag", &Draggable::onBeginDrag);
    t.Field("onEndDrag", &Draggable::onEndDrag);
    t.Field("onReachReceiver", &Draggable::onReachReceiver);
    t.Op("OnBeginDrag", &Draggable::OnBeginDrag);
    t.Op("OnEndDrag", &Draggable::OnEndDrag);
    t.Op("OnReachReceiver", &Draggable::OnReachReceiver);
});

}  // namespace game
