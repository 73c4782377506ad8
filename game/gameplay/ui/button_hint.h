#pragma once
// The hint button of a level: a tap spends one hint from the record's stock and shows the level's
// hint in the hint popup; with the stock empty it offers a rewarded ad that refills it to exactly
// one hint (the player taps again to see it). While the player is idle it counts towards a
// highlight and then pulses; taps on clickables and drag starts restart the count until a hint
// has been used in the level or the pulse has begun.
//
// Content: { "type": "ButtonHint", "highlightDelay": 10, "myRt": "Body", "amountTmp": "Body/Badge/Amount",
//            "adObj": "Body/Ad", "animationCurve": [[0, 0], [0.5, 1], [1, 0]] }, with the button's
// click list calling "ButtonHint.OnClick". `myRt` should not be the rectangle that the click
// feedback presses: a click stops every tween of `myRt`.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/tween/curve.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace game {

class ButtonHint : public engine::Component {
  public:
    static constexpr float HighlightScale = 1.1f;
    static constexpr float HighlightDuration = 1.0f;

    // Idle seconds counted towards the highlight.
    float count = 0;
    float highlightDelay = 10;
    // What pulses; its own rectangle when content leaves it empty.
    engine::Ref<engine::UIRect> myRt;
    engine::Ref<engine::UIText> amountTmp;
    // The rewarded-ad mark, shown while no hint is in stock.
    engine::Ref<engine::SceneObject> adObj;
    // The easing of one pulse.
    engine::AnimationCurve animationCurve;
    // A hint has been shown in this level: the countdown is over for good.
    bool used = false;

    // Hidden on the very first level of the game; otherwise offers the rewarded hint and shows the stock.
    void Init();
    void OnClick();
    void ResetCountdown();

    void OnUpdate() override;
    void OnValidate() override;

  private:
    void UpdateAmount();
    void StartHighlight();
    void StopHighlight();
    // The reward of the rewarded ad: exactly one hint in stock.
    void OnRewarded();
};

}  // namespace game
