#include "game/ui/button/button_click.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/core/audio/audio_manager.h"

namespace game {

void ButtonClick::OnValidate() {
    if (!rt) rt = GetComponent<engine::UIRect>();
}

void ButtonClick::OnClick() {
    if (playSound) AudioManager::Instance()->PlaySound(SoundId::ClickButton);
    if (playAnimation) Press();
}

void ButtonClick::Press() {
    if (!tween.IsActive()) {
        if (!config || !rt) {
            engine::log::Error("The click feedback of '" + Owner().HierarchyPath() + "' has no " +
                               (config ? "rectangle" : "config"));
            return;
        }
        // Kept after its end, so that it can be restarted; it starts from the scale of this first
        // click. A tween stopped from outside (every tween stops at a scene switch) is made again
        // from that rest scale, not from wherever the press was when it stopped.
        engine::Transform& t = rt->GetTransform();
        if (restScale)
            t.SetLocalScale(*restScale);
        else
            restScale = t.LocalScale();
        tween = engine::TweenLocalScale(t, config->Scale, config->Duration)
                    .SetEase(config->Curve)
                    .SetAutoKill(false);
    }
    tween.Restart();
}

static engine::TypeRegistration<ButtonClick> registration("ButtonClick", [](auto& t) {
    t.Describe("A button's click feedback: the click sound and a short press of its rectangle.");
    t.Field("playSound", &ButtonClick::playSound);
    t.Field("playAnimation", &ButtonClick::playAnimation);
    t.Field("rt", &ButtonClick::rt);
    t.Field("config", &ButtonClick::config);
    t.Op("OnClick", &ButtonClick::OnClick);
});

}  // namespace game
