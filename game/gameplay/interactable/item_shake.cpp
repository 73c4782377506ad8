/*
 * Shake and Refuse find or add the component on the item and call Start, which runs a linear tween
 * of progress from 0 to 1. Each step goes through Turn, which sets the item's rotation from the
 * stored rest rotation. Settle ends the wobble, on completion or when the component is disabled.
 */
#include "game/gameplay/interactable/item_shake.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/device/haptics.h"
#include "game/core/audio/audio_manager.h"
#include "game/core/vibration/vibration_manager.h"

namespace game {

namespace {
constexpr float kPi = 3.14159265f;

ItemShake& ShakerOf(engine::Transform& item) {
    engine::SceneObject& owner = item.Owner();
    if (ItemShake* shake = owner.GetComponent<ItemShake>()) return *shake;
    return owner.AddComponent<ItemShake>();
}
}  // namespace

void ItemShake::Shake(engine::Transform& item) {
    engine::log::Info("shake " + item.Owner().Name());
    ShakerOf(item).Start();
}

void ItemShake::Refuse(engine::Transform& item) {
    engine::log::Info("drop refused " + item.Owner().Name());
    ShakerOf(item).Start();
    AudioManager::Instance()->PlaySound(SoundId::Refused);
    VibrationManager::Instance().Vibrate(engine::HapticKind::LightImpact);
}

// A restart takes progress back to 0 but not the rest rotation: reading that in mid-wobble would
// take a tilted pose for the rest and leave the item turned for good.
void ItemShake::Start() {
    // A wobble that is still running keeps the rotation it started from.
    if (running)
        tween.Stop(false);
    else
        rest = GetTransform().LocalRotation();
    running = true;
    progress = 0;
    tween = engine::TweenFloat(
                this, [this] { return progress; }, [this](float p) { Turn(p); }, 1.0f, Duration)
                .SetEase(engine::Ease::Linear)
                .OnComplete([self = engine::Ref<ItemShake>(this)] {
                    if (self) self->Settle();
                });
}

void ItemShake::Turn(float p) {
    progress = p;
    // The swing shrinks evenly to 0 as p nears 1. At p = 0.25 the sine is of 1.5 pi, so the angle
    // is 9 * 0.75 * -1 = -6.75 degrees.
    const float angle = Degrees * (1.0f - p) * std::sin(2 * kPi * Wobbles * p);
    GetTransform().SetLocalRotation(rest * engine::Quat::AngleAxis(angle, {0, 0, 1}));
}

void ItemShake::Settle() {
    // Without a wobble there is no valid rest rotation to put back, so disabling an item at rest
    // must not touch it.
    if (!running) return;
    running = false;
    tween.Stop(false);
    GetTransform().SetLocalRotation(rest);
}

static engine::TypeRegistration<ItemShake> registration("ItemShake", [](auto& t) {
    t.Describe("Wobbles its item when a tap or a drop does nothing, so that the player sees it refused.");
});

}  // namespace game
