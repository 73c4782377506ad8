/*
 * Holds an item's side of a drag, while the caller drives it: OnBeginDrag, then moves through
 * MyTransform, then one of two endings. OnEndDrag switches the collider back on and returns the
 * item to its saved position. OnReachReceiver only runs its listeners, so the collider and the
 * position stay as the drag left them.
 */
#include "game/gameplay/interactable/draggable.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace game {

void Draggable::OnCreate() {
    myTransform = &GetTransform();
    originalPosition = GetTransform().Position();
    myCollider = GetComponent<engine::Collider2D>();
}

// Falls back to the object's own transform while the cached reference is empty, as it is before
// OnCreate.
engine::Transform& Draggable::MyTransform() const {
    engine::Transform* t = myTransform.Get();
    return t ? *t : GetTransform();
}

void Draggable::SwitchCollider(bool on) {
    if (engine::Collider2D* c = myCollider.Get())
        c->SetEnabled(on);
    else
        engine::log::Error("Draggable '" + Name() + "' has no 2D collider");
}

void Draggable::OnBeginDrag() {
    SwitchCollider(false);
    // Saved anew at each drag, so an item that was moved since OnCreate returns to its latest
    // place.
    originalPosition = MyTransform().Position();
    onBeginDrag.Invoke();
}

void Draggable::OnEndDrag() {
    SwitchCollider(true);
    // The item is back in place before the listeners run, so they see its resting position.
    MyTransform().SetPosition(originalPosition);
    onEndDrag.Invoke();
}

static engine::TypeRegistration<Draggable> registration("Draggable", [](auto& t) {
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
