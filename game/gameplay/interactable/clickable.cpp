#include "game/gameplay/interactable/clickable.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "game/core/audio/audio_manager.h"
#include "game/gameplay/item_tray/sprite_horizontal_group.h"

namespace game {

void Clickable::OnCreate() {
    group = engine::World::Current().FindFirstActive<SpriteHorizontalGroup>();
}

void Clickable::OnClick() {
    engine::log::Info("on click");
    if (!isArrow) {
        const SpriteHorizontalGroup* g = group.Get();
        if (!g) {
            engine::log::Error("Clickable '" + Name() + "' cannot be tapped: the scene has no item bar");
            return;
        }
        if (!g->CanCollectMore()) return;
    }
    if (isPlaySound) AudioManager::Instance()->PlaySound(SoundId::ClickItem);
    onClick.Invoke();
}

static engine::TypeRegistration<Clickable> registration("Clickable", [](auto& t) {
    t.Field("isArrow", &Clickable::isArrow);
    t.Field("isPlaySound", &Clickable::isPlaySound);
    t.Field("spriteRenderer", &Clickable::spriteRenderer);
    t.Field("onClick", &Clickable::onClick);
    t.Op("OnClick", &Clickable::OnClick);
});

}  // namespace game
