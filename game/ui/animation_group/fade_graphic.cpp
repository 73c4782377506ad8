/*
 * Drives the alpha of a single graphic: Init writes the state number straight into it, and Forward
 * and Backward tween it to 1 and 0 over the element's duration. With no graphic set, each call
 * logs an error and changes nothing.
 */
#include "game/ui/animation_group/fade_graphic.h"

#include "engine/ui/ui_tweens.h"
#include "game/common/extensions/graphic_extensions.h"

namespace game {

void FadeGraphic::Init(int32_t state) {
    if (auto* g = Present(graphic, "graphic")) GraphicExtensions::ChangeAlpha(*g, static_cast<float>(state));
}

void FadeGraphic::Forward() {
    if (auto* g = Present(graphic, "graphic")) engine::TweenAlpha(*g, 1, duration);
}

void FadeGraphic::Backward() {
    if (auto* g = Present(graphic, "graphic")) engine::TweenAlpha(*g, 0, duration);
}

static engine::TypeRegistration<FadeGraphic> registration("FadeGraphic", [](auto& t) {
    t.Describe("An animation element that fades one UI image or text.");
    t.template Base<AnimationBase>();
    t.Field("graphic", &FadeGraphic::graphic);
});

}  // namespace game
