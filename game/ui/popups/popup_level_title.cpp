/*
 * Delays the real closing until the card has faded. Close starts a shrinking and a fading tween
 * side by side, and the end of the fade calls the base class to finish.
 */
#include "game/ui/popups/popup_level_title.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"

namespace game {

void PopupLevelTitle::Close() {
    // Nothing waits for the shrinking, so a missing card transform costs just that effect and the
    // popup still closes.
    if (popupTransform) engine::TweenLocalScale(popupTransform->GetTransform(), 0.0f, CloseDuration);
    if (!backgroundImage) {
        // Nothing to wait for: close at once rather than stay open.
        engine::log::Error("The level-title popup has no background image");
        PopupBase::Close();
        return;
    }
    engine::TweenAlpha(*backgroundImage, 0, CloseDuration)
        .OnComplete([self = engine::Ref<PopupLevelTitle>(this)] {
            // The base version is named outright: a plain Close() would start both tweens again
            // instead of closing. The reference is tested because the popup may be gone before the
            // half second is over.
            if (self) self->PopupBase::Close();
        });
}

static engine::TypeRegistration<ImageArrangeConfig> arrangeType("ImageArrangeConfig", [](auto& t) {
    t.Field("max", &ImageArrangeConfig::max);
    t.Field("min", &ImageArrangeConfig::min);
    t.Field("positions", &ImageArrangeConfig::positions);
});

static engine::TypeRegistration<PopupLevelTitle> registration("PopupLevelTitle", [](auto& t) {
    t.template Base<PopupBase>();
    t.Field("delay", &PopupLevelTitle::delay);
    t.Field("titleText", &PopupLevelTitle::titleText);
    t.Field("backgroundImage", &PopupLevelTitle::backgroundImage);
    t.Field("popupTransform", &PopupLevelTitle::popupTransform);
    t.Field("images", &PopupLevelTitle::images);
    t.Field("imageTransforms", &PopupLevelTitle::imageTransforms);
    t.Field("arrangeConfigs", &PopupLevelTitle::arrangeConfigs);
});

}  // namespace game
