#pragma once
// Opacity tweens of the UI, on the generic float tween (engine/tween/tween.h): the alpha of a graphic's
// colour and the alpha of a canvas group. The component is the tween's target, so StopTweensOf
// stops them and destroying it ends them silently.

#include "engine/tween/tween.h"

namespace engine {

class UIGraphic;
class CanvasGroup;

Tween TweenAlpha(UIGraphic& graphic, float to, float duration);
Tween TweenAlpha(CanvasGroup& group, float to, float duration);

}  // namespace engine
