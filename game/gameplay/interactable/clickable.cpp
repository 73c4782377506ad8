#include "game/gameplay/interactable/clickable.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "game/core/audio/audio_manager.h"
#include "game/gameplay/interactable/item_shake.h"
#include "game/gameplay/item_tray/sprite_horizontal_group.h"

namespace game {

// Looked up at the first tap that needs it, when the whole level is in place: while the level's
// copy is being switched on, an item bar that comes after this item is not active yet.
const SpriteHorizontalGroup* Clickable::ItemBar() {
    if (!group) group = engine::World::Current().FindFirstActive<SpriteHorizontalGroup>();
    return group.Get();
}

void Clickable::OnClick() {
    engine::log::Info("on click");
    if (!isArrow) {
        const SpriteHorizontalGroup* g = ItemBar();
        if (!g) {
            engine::log::Error("Clickable '" + Name() + "' cannot be tapped: the scene has no item bar");
            return;
        }
        if (!g->CanCollectMore()) {
            ItemShake::Shake(GetTransform());
            return;
        }
    }
    if (isPlaySound) AudioManager::Instance()->PlaySound(SoundId::ClickItem);
    onClick.Invoke();
}

static engine::TypeRegistration<Clickable> registration("Clickable", [](auto& t) {
    t.Describe("An item the player taps: runs its list (refused while the item bar is full, unless it is an "
               "arrow).");
    t.Field("isArrow", &Clickable::isArrow);
    t.Field("isPlaySound", &Clickable::isPlaySound);
    t.Field("spriteRenderer", &Clickable::spriteRenderer);
    t.Field("onClick", &Clickable::onClick);
    t.Op("OnClick", &Clickable::OnClick);
});

}  // namespace game
