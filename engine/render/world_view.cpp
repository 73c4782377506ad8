#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace engine {

WorldView MainWorldView() {
    WorldView v;
    const Camera* camera = Camera::Main();
    if (!camera) return v;
    // The camera's own projection, sampled at three points: whatever it does, drawing agrees with picking.
    Vec2 o = camera->WorldToScreenPoint({0, 0, 0}).XY();
    Vec2 x = camera->WorldToScreenPoint({1, 0, 0}).XY() - o;
    Vec2 y = camera->WorldToScreenPoint({0, 1, 0}).XY() - o;
    v.worldToScreen = {x.x, x.y, y.x, y.y, o.x, o.y};
    v.pixelsPerUnit = std::sqrt(std::fabs(v.worldToScreen.Determinant()));
    v.background = camera->background;
    v.valid = v.pixelsPerUnit > 0;
    return v;
}

}  // namespace engine
