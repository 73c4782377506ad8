/*
 * Restarts a tween animation each time this component is enabled, falling back to the one on the
 * same object when content names none.
 */
#include "game/components/restart_tween_on_enable.h"

#include "engine/core/reflect.h"
#include "game/components/required_reference.h"

namespace game {

void RestartTweenOnEnable::OnValidate() {
    if (!tweenAnimation) tweenAnimation = GetComponent<TweenAnimation>();
}

void RestartTweenOnEnable::OnEnable() {
    // Restart rather than Play, since Play leaves a tween that still runs where it is.
    if (TweenAnimation* tween = Required(tweenAnimation, *this, "tweenAnimation", reportedMissing))
        tween->Restart();
}

static engine::TypeRegistration<RestartTweenOnEnable> registration("RestartTweenOnEnable", [](auto& t) {
    t.Describe("Plays its object's tween animation from the start whenever the object becomes active.");
    t.Field("tweenAnimation", &RestartTweenOnEnable::tweenAnimation);
});

}  // namespace game
