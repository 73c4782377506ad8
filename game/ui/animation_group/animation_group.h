#pragma once
// game/ui/animation_group: staged UI animations: the group (below) and the elements it plays
// (AnimationBase: FadeCanvasGroup, FadeGraphic, Popping).
//
// A staged UI animation: a list of elements played one after another, each starting a fixed
// interval after the previous one, with the group's controls inert while a pass plays.
//
// Content: { "type": "AnimationGroup", "state": 0, "canvasGroup": ".",
//            "animations": [ { "type": "FadeCanvasGroup", "canvasGroup": "." },
//                            { "type": "Popping", "transform": "Panel", "interval": 0.1 } ] }

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/canvas_group.h"
#include "game/ui/animation_group/animation_base.h"

namespace game {

class AnimationGroup : public engine::Component {
  public:
    // Applied by Init: 0 sets every element to the start of its animation, 1 to its end.
    int32_t state = 0;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    std::vector<std::unique_ptr<AnimationBase>> animations;

    // Sets every element's look at once; running passes and tweens go on.
    void Init();
    // Plays the elements in order; a pass already playing is replaced and its action never runs.
    void Forward(std::function<void()> onComplete);
    // Plays the elements in reverse order.
    void Backward(std::function<void()> onComplete);
    void Forward() { Forward(nullptr); }
    void Backward() { Backward(nullptr); }

    void OnValidate() override;

  private:
    void StartPass(engine::Routine pass);
    engine::Routine ForwardPass(std::function<void()> onComplete);
    engine::Routine BackwardPass(std::function<void()> onComplete);
    void SetInteractable(bool on);

    engine::RoutineHandle runningPass;
};

}  // namespace game
