/*
 * Starts up to three tweens of equal duration on the moving object and runs the list when the
 * position tween completes. Rotation and scale are optional and have no callback of their own.
 */
#include "game/gameplay/interactable/move_to_target.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/tween/tween.h"

namespace game {

void MoveToTarget::Move() {
    engine::Transform* moving = movingTransform.Get();
    engine::Transform* target = targetTransform.Get();
    if (!moving || !target) {
        // With either reference missing no tween starts, so the list does not run for this call.
        engine::log::Error("MoveToTarget '" + Name() + "' needs a moving and a target transform");
        return;
    }
    if (tweenRotation) engine::TweenRotation(*moving, target->Rotation(), duration);
    if (tweenScale) {
        // Detached first, so that no parent's scale multiplies the tweened one. Only the target's
        // local x scale is used: a target scaled (2, 3, 1) gives an end value of 2.
        moving->SetParent(nullptr, true);
        engine::TweenLocalScale(*moving, target->LocalScale().x, duration);
    }
    // The component may be gone when the move arrives; the action checks it.
    engine::Ref<MoveToTarget> self(this);
    engine::TweenPosition(*moving, target->Position(), duration).OnComplete([self] {
        if (MoveToTarget* m = self.Get()) m->onComplete.Invoke();
    });
}

static engine::TypeRegistration<MoveToTarget> registration("MoveToTarget", [](auto& t) {
    t.Describe("Flies its object onto another one (its position, and its rotation and scale if asked), then "
               "runs its list.");
    t.Field("tweenRotation", &MoveToTarget::tweenRotation);
    t.Field("tweenScale", &MoveToTarget::tweenScale);
    t.Field("duration", &MoveToTarget::duration);
    t.Field("movingTransform", &MoveToTarget::movingTransform);
    t.Field("targetTransform", &MoveToTarget::targetTransform);
    t.Field("onComplete", &MoveToTarget::onComplete);
    t.Op("Move", &MoveToTarget::Move);
});

}  // namespace game
