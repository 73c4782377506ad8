#pragma once
// A short notice that shows itself whenever it becomes active: it fades in, stays a moment, fades
// out and hides its object. Switching it off and on again plays it from the start. It runs on
// real time, so a paused game still shows it.
//
// Content: { "type": "NoticeToast", "canvasGroup": ".", "fadeIn": 0.2, "hold": 1.6, "fadeOut": 0.3 }

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/canvas_group.h"

namespace game {

class NoticeToast : public engine::Component {
  public:
    engine::Ref<engine::CanvasGroup> canvasGroup;
    float fadeIn = 0.2f;
    float hold = 1.6f;
    float fadeOut = 0.3f;

    void OnEnable() override;

  private:
    engine::Routine Play();
    // Moves the opacity from `from` to `to` over `seconds` of real time, a frame at a time.
    engine::Routine Fade(float from, float to, float seconds);
};

}  // namespace game
