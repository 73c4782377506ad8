#include "game/core/scene/scene_transition.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace game {

void SceneTransition::Initialize() {
    if (!animator) {
        engine::log::Error("The scene transition of '" + Owner().HierarchyPath() + "' has no animator");
        return;
    }
    // A later clip of the same name replaces an earlier one.
    for (const engine::AnimationClip& clip : animator->Clips()) {
        if (clip.name == CloseClip) waitClose.emplace(clip.Length());
        if (clip.name == OpenClip) waitOpen.emplace(clip.Length());
    }
}

engine::RoutineHandle SceneTransition::Close(std::function<void()> onComplete) {
    // An opening still playing would hide the overlay at its end, and the close with it: the
    // close replaces it (its completion action never runs, as the screen is not uncovered).
    StopRoutine(opening);
    isCloseComplete = false;
    Owner().SetActive(true);
    closing = StartRoutine(CloseRoutine(std::move(onComplete)));
    return closing;
}

engine::RoutineHandle SceneTransition::Open(std::function<void()> onComplete) {
    // A hidden overlay covers nothing (a development run that starts in a scene of its choice
    // never closed it): there is nothing to uncover, so the opening is over at once.
    if (!Owner().ActiveInHierarchy()) {
        if (onComplete) onComplete();
        return {};
    }
    opening = StartRoutine(OpenRoutine(std::move(onComplete)));
    return opening;
}

engine::Routine SceneTransition::PlayState(const char* state, std::optional<engine::WaitSeconds> wait) {
    if (animator)
        animator->Play(state);
    else
        engine::log::Error("The scene transition of '" + Owner().HierarchyPath() + "' has no animator");
    if (wait)
        co_await *wait;
    else
        co_await engine::NextFrame();
}

engine::Routine SceneTransition::CloseRoutine(std::function<void()> onComplete) {
    co_await PlayState("Close", waitClose);
    isCloseComplete = true;
    if (onComplete) onComplete();
}

engine::Routine SceneTransition::OpenRoutine(std::function<void()> onComplete) {
    // A close still playing ends first: the open's hiding would stop it half-way.
    if (closing.IsRunning()) co_await closing;
    co_await PlayState("Open", waitOpen);
    if (onComplete) onComplete();
    Owner().SetActive(false);
}

static engine::TypeRegistration<SceneTransition> registration("SceneTransition", [](auto& t) {
    t.Describe("The full-screen overlay that hides a scene switch behind its Close and Open animations.");
    t.Field("animator", &SceneTransition::animator);
    t.Op("Initialize", &SceneTransition::Initialize);
});

}  // namespace game
