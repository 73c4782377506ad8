#pragma once
// The full-screen overlay that hides a scene switch: its "Close" animation covers the screen
// before the old scene goes, its "Open" animation uncovers the new one, after which it hides.

#include <functional>
#include <optional>

#include "engine/animation/animation.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace game {

class SceneTransition : public engine::Component {
  public:
    static constexpr const char* CloseClip = "scene_transition_close";
    static constexpr const char* OpenClip = "scene_transition_open";

    engine::Ref<engine::Animator> animator;

    // Takes the waits from the lengths of the controller's close and open clips.
    void Initialize();
    // Shows the overlay and plays "Close"; the handle names the running close. An open still
    // playing is stopped.
    engine::RoutineHandle Close(std::function<void()> onComplete);
    // Plays "Open", runs onComplete, then hides the overlay; after a close still playing.
    engine::RoutineHandle Open(std::function<void()> onComplete);
    bool IsCloseComplete() const { return isCloseComplete; }

  private:
    engine::Routine CloseRoutine(std::function<void()> onComplete);
    engine::Routine OpenRoutine(std::function<void()> onComplete);
    engine::Routine PlayState(const char* state, std::optional<engine::WaitSeconds> wait);

    bool isCloseComplete = true;
    // The last close and open started; each may have ended.
    engine::RoutineHandle closing;
    engine::RoutineHandle opening;
    // Empty while the clip is missing: the animation then ends a frame after it starts.
    std::optional<engine::WaitSeconds> waitClose;
    std::optional<engine::WaitSeconds> waitOpen;
};

}  // namespace game
