/*
 * Plays a list of animation elements as a routine, forward or in reverse, spacing them by their
 * intervals and waiting out a tween before it reports completion. Forward and Backward both go
 * through StartPass, which keeps the current pass in runningPass. A pass turns the canvas group's
 * interaction off at its start and on again only when it reaches its end.
 */
#include "game/ui/animation_group/animation_group.h"

#include <algorithm>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace game {

// Init and both passes dereference the entries without a check, so null ones must be gone before
// any of them runs.
void AnimationGroup::OnValidate() {
    // Entries that content could not read stay empty; the load has reported them.
    std::erase(animations, nullptr);
}

void AnimationGroup::Init() {
    for (const auto& a : animations) a->Init(state);
}

void AnimationGroup::Forward(std::function<void()> onComplete) {
    StartPass(ForwardPass(std::move(onComplete)));
}

void AnimationGroup::Backward(std::function<void()> onComplete) {
    StartPass(BackwardPass(std::move(onComplete)));
}

void AnimationGroup::StartPass(engine::Routine pass) {
    // The replaced pass's waits are dropped; tweens it already started run to their end.
    if (runningPass.IsRunning()) StopRoutine(runningPass);
    runningPass = StartRoutine(std::move(pass));
}

void AnimationGroup::SetInteractable(bool on) {
    if (canvasGroup)
        canvasGroup->SetInteractable(on);
    else
        engine::log::Error("The animation group of '" + Owner().HierarchyPath() + "' has no canvas group");
}

engine::Routine AnimationGroup::ForwardPass(std::function<void()> onComplete) {
    SetInteractable(false);
    // The wait comes before the element, so its own interval delays it: with intervals 0.25 and
    // 0.1 the two start about 0.25 s and 0.35 s into the pass.
    for (size_t i = 0; i < animations.size(); ++i) {
        co_await engine::WaitSeconds(animations[i]->Interval());
        animations[i]->Forward();
    }
    // An empty list is an index error here; the switch then stays off.
    co_await engine::WaitSeconds(engine::At(animations, animations.size() - 1)->Duration());
    SetInteractable(true);
    if (onComplete) onComplete();
}

engine::Routine AnimationGroup::BackwardPass(std::function<void()> onComplete) {
    SetInteractable(false);
    // The test comes before the decrement, so the unsigned index runs from the last element to 0
    // and never wraps. Here the wait follows the element: with intervals 0.25 and 0.1 the second
    // starts at once and the first 0.1 s later.
    for (size_t i = animations.size(); i-- > 0;) {
        animations[i]->Backward();
        co_await engine::WaitSeconds(animations[i]->Interval());
    }
    // Element 0 started last and its interval has already passed, so its full duration is waited
    // on top: 0.25 s and then 0.5 s with the default values.
    co_await engine::WaitSeconds(engine::At(animations, 0)->Duration());
    SetInteractable(true);
    if (onComplete) onComplete();
}

static engine::TypeRegistration<AnimationGroup> registration("AnimationGroup", [](auto& t) {
    t.Describe("A staged UI animation whose elements play one after another (a popup's entry).");
    t.Field("state", &AnimationGroup::state);
    t.Field("canvasGroup", &AnimationGroup::canvasGroup);
    t.Field("animations", &AnimationGroup::animations);
    t.Op("Init", &AnimationGroup::Init);
    // Forward and Backward are overloaded, so the cast picks the versions without a completion
    // action.
    t.Op("Forward", static_cast<void (AnimationGroup::*)()>(&AnimationGroup::Forward));
    t.Op("Backward", static_cast<void (AnimationGroup::*)()>(&AnimationGroup::Backward));
});

}  // namespace game
