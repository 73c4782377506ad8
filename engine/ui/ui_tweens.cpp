/*
 * Builds opacity tweens from a getter and a setter that work on the live component through a
 * captured pointer.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

Tween TweenAlpha(UIGraphic& graphic, float to, float duration) {
    UIGraphic* g = &graphic;
    // The setter writes the field directly, so nothing here clamps the alpha.
    return TweenFloat(
        g, [g] { return g->color.a; }, [g](float a) { g->color.a = a; }, to, duration);
}

Tween TweenAlpha(CanvasGroup& group, float to, float duration) {
    CanvasGroup* g = &group;
    return TweenFloat(
        g, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, to, duration);
}

}  // namespace engine
