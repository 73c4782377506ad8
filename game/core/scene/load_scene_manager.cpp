/*
 * Turns a scene request into a routine that fits the background load around the transition's
 * close. LoadScene picks LoadAfter or LoadHeld by mode, and both hand a load that started to
 * FollowLoad, which reports progress and, for a held load, lets the new scene in once the screen
 * is covered. The engine's scene-loaded event, not the routine, then clears isLoading and sets
 * currentScene. Uncovering is left to whoever calls OpenAnimation, except after a failed load.
 */
#include "game/core/scene/load_scene_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween.h"
#include "game/common/utils/schedule_utils.h"
#include "game/core/data/data_manager.h"

namespace game {

void LoadSceneManager::OnCreate() {
    if (transition)
        transition->Initialize();
    else
        engine::log::Error("The scene loader has no transition");
    sceneLoaded = engine::Engine::Current().Scenes().SceneLoaded().Subscribe(
        [this](engine::Scene& scene) { OnSceneLoaded(scene); });
}

void LoadSceneManager::OnDestroy() {
    // The subscribed callback captures this object, so it must not outlive it.
    sceneLoaded.Cancel();
}

void LoadSceneManager::LoadScene(SceneId sceneId, Mode mode, std::function<void(float)> onLoading,
                                 std::function<void()> onComplete) {
    // Set before the routine starts, so IsLoading() covers the close as well as the load;
    // OnSceneLoaded or LoadFailed clears it.
    isLoading = true;
    switch (mode) {
        case Mode::After:
            StartRoutine(LoadAfter(sceneId, std::move(onLoading), std::move(onComplete)));
            break;
        case Mode::Before:
            StartRoutine(LoadHeld(sceneId, false, std::move(onLoading), std::move(onComplete)));
            break;
        case Mode::With:
            StartRoutine(LoadHeld(sceneId, true, std::move(onLoading), std::move(onComplete)));
            break;
    }
}

void LoadSceneManager::OpenAnimation(std::function<void()> onComplete) {
    if (transition)
        transition->Open(std::move(onComplete));
    else
        engine::log::Error("The scene loader has no transition");
}

engine::RoutineHandle LoadSceneManager::StartClose() {
    // Without an overlay the switch still happens, only uncovered.
    if (!transition) {
        engine::log::Error("The scene loader has no transition");
        return {};
    }
    return transition->Close(nullptr);
}

engine::Routine LoadSceneManager::LoadAfter(SceneId sceneId, std::function<void(float)> onLoading,
                                            std::function<void()> onComplete) {
    co_await StartClose();
    // The load is asked for before the switch step, which changes nothing for the switch (a load
    // advances only at the end of the frame), so that a scene that does not load leaves the old
    // one running as it was.
    auto load = engine::Engine::Current().Scenes().LoadAsync(engine::EnumName(sceneId), true);
    if (!load) {
        // The close has already run here, so the failure has to uncover the screen.
        LoadFailed(sceneId, true);
        co_return;
    }
    OnSceneSwitching();
    // The false has no effect: with activation already allowed, FollowLoad skips the branch that
    // reads it.
    co_await FollowLoad(std::move(load), false, std::move(onLoading), std::move(onComplete));
}

engine::Routine LoadSceneManager::LoadHeld(SceneId sceneId, bool closeAtOnce,
                                           std::function<void(float)> onLoading,
                                           std::function<void()> onComplete) {
    // The handle is dropped so that the close runs beside the load. Close() clears its completion
    // flag at once, so the later wait in FollowLoad cannot mistake an earlier close for this one.
    if (closeAtOnce) StartClose();
    auto load = engine::Engine::Current().Scenes().LoadAsync(engine::EnumName(sceneId), false);
    if (!load) {
        // In Before mode nothing covers the screen yet, so there is nothing to uncover.
        LoadFailed(sceneId, closeAtOnce);
        co_return;
    }
    co_await FollowLoad(std::move(load), closeAtOnce, std::move(onLoading), std::move(onComplete));
}

void LoadSceneManager::LoadFailed(SceneId sceneId, bool closeStarted) {
    // The scene manager has said why; the current scene goes on, uncovered, and the next switch
    // starts afresh.
    engine::log::Error("The scene " + engine::EnumName(sceneId) + " could not be loaded; the current scene stays");
    isLoading = false;
    if (closeStarted) OpenAnimation();
}

engine::Routine LoadSceneManager::FollowLoad(std::shared_ptr<engine::SceneLoad> load, bool closeStarted,
                                             std::function<void(float)> onLoading,
                                             std::function<void()> onComplete) {
    for (;;) {
        if (load->IsDone()) {
            if (onComplete) onComplete();
            co_return;
        }
        if (onLoading) onLoading(load->Progress());
        co_await engine::NextFrame();
        // At 0.85 the loop just goes round again; at 0.9 a held load gets its cover, the switch
        // step and its activation. Activation is then allowed, so this block runs once per load.
        if (load->Progress() >= 0.9f && !load->AllowActivation()) {
            // A close begun with the load may have ended long ago or still be playing, so its flag
            // is polled. A missing transition counts as closed, or the wait would not end.
            if (closeStarted)
                co_await engine::WaitUntil([this] { return !transition || transition->IsCloseComplete(); });
            else
                co_await StartClose();
            // Belongs between the cover and the activation: earlier, tweens would freeze in plain
            // sight; later, the new scene's own tweens and delayed actions could be stopped.
            OnSceneSwitching();
            load->SetAllowActivation(true);
        }
    }
}

void LoadSceneManager::OnSceneSwitching() {
    engine::StopAllTweens(false);
    DataManager::Instance()->SaveData();
    ScheduleUtils::StopAllRoutines();
}

// Runs for each scene the engine reports, also one not requested through LoadScene. A scene named
// "Home" gives SceneId::Home; an unknown name gives None and an error, but still ends the loading
// state.
void LoadSceneManager::OnSceneLoaded(engine::Scene& scene) {
    isLoading = false;
    SceneId id = SceneId::None;
    if (engine::EnumParse(scene.Name(), id)) {
        currentScene = id;
    } else {
        engine::log::Error("There is no id corresponding to this scene: " + scene.Name());
        currentScene = SceneId::None;
    }
}

// These names are used both ways: EnumName turns an id into the scene name to load, and EnumParse
// turns a loaded scene's name back into an id. Rename one here and in content together.
static engine::EnumRegistration<SceneId> sceneIdEnum("SceneId",
                                                     {{"None", -1}, {"Load", 0}, {"Home", 1}, {"Game", 2}},
    "A scene of the game.");
static engine::EnumRegistration<LoadSceneManager::Mode> modeEnum("LoadSceneManager.Mode",
                                                                 {{"Before", 0}, {"With", 1}, {"After", 2}},
    "When a scene switch loads the next scene: before, with or after the transition covers the screen.");

static engine::TypeRegistration<LoadSceneManager> registration("LoadSceneManager", [](auto& t) {
    t.Describe("Switches scenes behind the transition overlay and saves the record first (on the core "
               "object).");
    t.Field("transition", &LoadSceneManager::transition);
});

}  // namespace game
