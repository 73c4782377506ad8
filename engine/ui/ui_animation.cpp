// What animation clips may drive on UI objects: "opacity" is a canvas group's alpha, or, on an
// object without one, the alpha of its UI graphics.
#include "engine/animation/animation.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

static const AnimatedProperty uiOpacity("opacity", [](SceneObject& o, float v) {
    if (auto* group = o.GetComponent<CanvasGroup>()) {
        group->alpha = v;
        return true;
    }
    auto graphics = o.GetComponents<UIGraphic>();
    for (UIGraphic* g : graphics) g->color.a = v;
    return !graphics.empty();
});

}  // namespace engine
