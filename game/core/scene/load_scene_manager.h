#pragma once
// Every change of scene: loads the next scene in the background and hides the switch behind
// the transition overlay. Right before the old scene goes, every tween stops where it is, the
// record is saved and every delayed action is dropped, so nothing of the old scene runs on.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/common/singleton/singleton_component.h"
#include "game/core/scene/scene_id.h"
#include "game/core/scene/scene_transition.h"

namespace engine {
class Scene;
class SceneLoad;
}  // namespace engine

namespace game {

class LoadSceneManager : public SingletonComponent<LoadSceneManager> {
  public:
    // Before: load, then close; With: both at once; After: close, then load.
    enum class Mode : int32_t { Before = 0, With = 1, After = 2 };

    engine::Ref<SceneTransition> transition;

    // `onLoading` receives the load's progress (0 to 1) each frame until it is done.
    void LoadScene(SceneId sceneId, Mode mode, std::function<void(float)> onLoading = nullptr,
                   std::function<void()> onComplete = nullptr);
    // Uncovers the screen; the new scene's start code calls it.
    void OpenAnimation(std::function<void()> onComplete = nullptr);

    bool IsLoading() const { return isLoading; }
    SceneId CurrentScene() const { return currentScene; }

    void OnCreate() override;
    void OnDestroy() override;

  private:
    // After: close, switch, then load with activation allowed.
    engine::Routine LoadAfter(SceneId sceneId, std::function<void(float)> onLoading,
                              std::function<void()> onComplete);
    // Before and With: load with activation held back; the close starts at 0.9 (Before) or at
    // once (With), and the switch follows when it has finished.
    engine::Routine LoadHeld(SceneId sceneId, bool closeAtOnce, std::function<void(float)> onLoading,
                             std::function<void()> onComplete);
    // The frames of a load until it is done; a load held back at 0.9 is let go after the close.
    engine::Routine FollowLoad(std::shared_ptr<engine::SceneLoad> load, bool closeStarted,
                               std::function<void(float)> onLoading, std::function<void()> onComplete);
    // A scene that content lacks (or that does not load): logged, and the screen uncovered again
    // when the close has started.
    void LoadFailed(SceneId sceneId, bool closeStarted);
    engine::RoutineHandle StartClose();
    void OnSceneSwitching();
    void OnSceneLoaded(engine::Scene& scene);

    bool isLoading = false;
    SceneId currentScene = SceneId::None;
    engine::Subscription sceneLoaded;
};

}  // namespace game
