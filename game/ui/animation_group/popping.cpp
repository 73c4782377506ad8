/*
 * Drives the local scale of a transform: Init uses the state as a uniform scale on all three axes,
 * Forward tweens to 1 and Backward to 0. Only Forward sets the OutBack ease, which passes the end
 * value before settling on it.
 */
#include "game/ui/animation_group/popping.h"

#include "engine/tween/tween.h"

namespace game {

void Popping::Init(int32_t state) {
    auto s = static_cast<float>(state);
    if (auto* t = Present(transform, "transform")) t->SetLocalScale({s, s, s});
}

void Popping::Forward() {
    if (auto* t = Present(transform, "transform"))
        engine::TweenLocalScale(*t, 1.0f, duration).SetEase(engine::Ease::OutBack);
}

void Popping::Backward() {
    if (auto* t = Present(transform, "transform")) engine::TweenLocalScale(*t, 0.0f, duration);
}

static engine::TypeRegistration<Popping> registration("Popping", [](auto& t) {
    t.Describe("An animation element that pops a UI element in from nothing, or shrinks it away.");
    t.template Base<AnimationBase>();
    t.Field("transform", &Popping::transform);
});

}  // namespace game
