#pragma once
// Shows an item the player has just collected, turned and sized to fit a band, for one second
// or until OK; then tells its subscribers and closes. Subscriptions last for one opening: they
// are dropped whenever the popup hides itself (a parent that hides leaves the opening running,
// and its automatic close with it).
//
// A caller opens it with UIManager::OpenPopup(PopupId::CollectItem, ItemConfig{...}), then adds
// its handler with Popup(PopupId::CollectItem) -> Collected.AddListener(...).

#include <any>
#include <cstdint>

#include "engine/core/callback_list.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_rect.h"
#include "game/common/range/float_range.h"
#include "game/ui/base/popup_base.h"
#include "game/ui/popups/item_config.h"

namespace game {

class PopupCollectItem : public PopupBase {
  public:
    static constexpr float AutoCloseDelay = 1.0f;

    // The band for the longer side of the picture, in UI units.
    FloatRange itemSize;
    engine::Ref<engine::UIImage> itemImage;
    engine::Ref<engine::SceneObject> clickingHand;
    // Invoked when the item counts as collected, just before the popup closes.
    engine::CallbackList<> Collected;

    // `args` holds the ItemConfig to show. Opened again while open, the earlier opening is
    // collected and closed first, so that every opening is closed once.
    void Open(const std::any& args) override;
    void Close() override;
    void OnClickOk();
    void OnBack() override { OnClickOk(); }

    void OnCreate() override;
    void OnDisable() override;

  private:
    void Show(const ItemConfig& config);
    void CollectAndClose();
    // The opening is over: its subscribers are dropped and its automatic close does nothing.
    void EndOpening();

    engine::Ref<engine::UIRect> itemTransform;
    // Counts openings and hidings, so that a scheduled close knows whether its opening still lasts.
    uint32_t opening = 0;
    // An opening runs: opened and not yet closed (a fresh copy can be active without one).
    bool showing = false;
};

}  // namespace game
