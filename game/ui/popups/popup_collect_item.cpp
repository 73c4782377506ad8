#include "game/ui/popups/popup_collect_item.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "game/common/utils/schedule_utils.h"
#include "game/core/audio/audio_manager.h"

namespace game {

void PopupCollectItem::OnCreate() {
    if (itemImage) itemTransform = itemImage->Rect();
}

void PopupCollectItem::OnDisable() {
    // Hidden by a parent, the popup is still open: its opening goes on.
    if (!Owner().ActiveSelf()) EndOpening();
}

void PopupCollectItem::EndOpening() {
    // May run twice for one closing, from OnDisable and from Close. That does no harm: the list is
    // then already empty, and the number has to differ, not to follow in sequence.
    Collected.RemoveAllListeners();
    ++opening;
    showing = false;
}

void PopupCollectItem::Open(const std::any& args) {
    if (showing) CollectAndClose();
    PopupBase::Open(args);
    showing = true;
    const ItemConfig* config = std::any_cast<ItemConfig>(&args);
    if (!config) {
        engine::log::Error("Config is null");
        return;
    }
    // The item collected has a sound of its own, over the popup's.
    AudioManager::Instance()->PlaySound(SoundId::Collect);
    Show(*config);
    uint32_t thisOpening = ++opening;
    ScheduleUtils::DelayTask(AutoCloseDelay, [self = engine::Ref<PopupCollectItem>(this), thisOpening] {
        if (self && self->opening == thisOpening) self->CollectAndClose();
    });
}

void PopupCollectItem::Show(const ItemConfig& config) {
    if (!itemImage || !itemTransform) {
        engine::log::Error("The collect-item popup has no item image");
        return;
    }
    itemImage->SetSprite(config.sprite);
    itemImage->SetNativeSize();
    itemTransform->GetTransform().SetRotation(config.rotation);
    if (!config.sprite) {
        engine::log::Error("The item config has no sprite");
        return;
    }
    auto w = static_cast<float>(config.sprite->PixelWidth());
    auto h = static_cast<float>(config.sprite->PixelHeight());
    float m = std::max(w, h);
    // Both bounds belong to the band, and a picture inside it keeps the native size set above.
    if (m >= itemSize.min && m <= itemSize.max) return;
    if (h <= 0) {
        engine::log::Error("The item picture has no height");
        return;
    }
    // The longer side becomes the bound that was crossed; the proportions stay.
    float e = m < itemSize.min ? itemSize.min : itemSize.max;
    // With a band of 100 to 300, a 400 x 200 picture has e = 300 and r = 2 and becomes 300 x 150;
    // a 40 x 80 one has e = 100 and r = 0.5 and becomes 50 x 100.
    float r = w / h;
    itemTransform->SetSize(r >= 1 ? engine::Vec2{e, e / r} : engine::Vec2{r * e, e});
}

void PopupCollectItem::OnClickOk() {
    CollectAndClose();
}

void PopupCollectItem::Close() {
    PopupBase::Close();
    // Also when a hidden parent kept OnDisable from running.
    EndOpening();
}

void PopupCollectItem::CollectAndClose() {
    // Once per opening: a subscriber may have closed the popup (or opened it anew) meanwhile.
    if (!showing) return;
    // A subscriber that closes the popup advances the number, and the comparison below then keeps
    // Close from running a second time.
    uint32_t thisOpening = opening;
    Collected.Invoke();
    if (opening == thisOpening) Close();
}

static engine::TypeRegistration<ItemConfig> itemConfigType("ItemConfig", [](auto& t) {
    t.Describe("What the collect-item popup shows: the item's picture and its rotation.");
    t.Field("sprite", &ItemConfig::sprite);
    t.Field("rotation", &ItemConfig::rotation);
});

static engine::TypeRegistration<PopupCollectItem> registration("PopupCollectItem", [](auto& t) {
    t.Describe("Shows an item the player has just collected, for a second or until OK.");
    t.template Base<PopupBase>();
    t.Field("itemSize", &PopupCollectItem::itemSize);
    t.Field("itemImage", &PopupCollectItem::itemImage);
    t.Field("clickingHand", &PopupCollectItem::clickingHand);
    t.Op("OnClickOk", &PopupCollectItem::OnClickOk);
});

}  // namespace game
