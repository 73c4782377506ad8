#pragma once
// An item the player collects: the collect-item popup shows it, and when the popup has closed
// the item's own actions run. Collections in quick succession queue for the popup.

#include "engine/core/callback_list.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/ui/popups/item_config.h"

namespace game {

class Collectable : public engine::Component {
  public:
    ItemConfig config;
    engine::CallbackList<> onCollected;

    // Runs on the scene's RoutineHost, so switching this item off meanwhile does not stop it.
    void OnCollect();

  private:
    static engine::Routine Collect(engine::Ref<Collectable> item, ItemConfig config);
};

}  // namespace game
