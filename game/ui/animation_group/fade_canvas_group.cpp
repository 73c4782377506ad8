/*
 * Drives the alpha of a canvas group: Init sets it at once to the state number, while Forward and
 * Backward tween it to 1 and 0 over the element's duration. An empty target logs an error and the
 * call does nothing more.
 */
#include "game/ui/animation_group/fade_canvas_group.h"

#include "engine/ui/ui_tweens.h"

namespace game {

void FadeCanvasGroup::Init(int32_t state) {
    if (auto* group = Present(canvasGroup, "canvas group")) group->SetAlpha(static_cast<float>(state));
}

void FadeCanvasGroup::Forward() {
    if (auto* group = Present(canvasGroup, "canvas group")) engine::TweenAlpha(*group, 1, duration);
}

void FadeCanvasGroup::Backward() {
    if (auto* group = Present(canvasGroup, "canvas group")) engine::TweenAlpha(*group, 0, duration);
}

static engine::TypeRegistration<FadeCanvasGroup> registration("FadeCanvasGroup", [](auto& t) {
    t.Describe("An animation element that fades a whole UI subtree.");
    t.template Base<AnimationBase>();
    t.Field("canvasGroup", &FadeCanvasGroup::canvasGroup);
});

}  // namespace game
