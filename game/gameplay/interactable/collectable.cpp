/*
 * Shows collected items one at a time in the shared collect-item popup. OnCollect starts a routine
 * that waits for the popup to be free, opens it with the item's config and ties the item's own
 * list to the popup's Collected list.
 */
#include "game/gameplay/interactable/collectable.h"

#include "engine/core/reflect.h"
#include "game/gameplay/interactable/routine_host.h"
#include "game/ui/base/ui_manager.h"
#include "game/ui/popups/popup_collect_item.h"

namespace game {

void Collectable::OnCollect() {
    RoutineHost::Instance().StartRoutine(Collect(this, config));
}

// Static, with the config copied and the item held by reference handle, because the item may be
// gone when the wait ends: the popup still shows the copy, and only onCollected is skipped.
engine::Routine Collectable::Collect(engine::Ref<Collectable> item, ItemConfig config) {
    co_await engine::WaitUntil([] { return !UIManager::Instance()->IsPopupOpen(PopupId::CollectItem); });
    UIManager& ui = *UIManager::Instance();
    ui.OpenPopup(PopupId::CollectItem, config);
    // Null with an error when the popup could not be opened; onCollected then never runs.
    auto* popup = dynamic_cast<PopupCollectItem*>(ui.Popup(PopupId::CollectItem));
    if (!popup) co_return;
    popup->Collected.AddListener([item] {
        if (Collectable* c = item.Get()) c->onCollected.Invoke();
    });
}

static engine::TypeRegistration<Collectable> registration("Collectable", [](auto& t) {
    t.Describe("An item the player collects: the collect-item popup shows it, then the item's list runs.");
    t.Field("config", &Collectable::config);
    t.Field("onCollected", &Collectable::onCollected);
    t.Op("OnCollect", &Collectable::OnCollect);
});

}  // namespace game
