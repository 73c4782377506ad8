#pragma once
// Walking the UI: the root canvases in drawing order and, below one canvas, its graphics in
// drawing order (depth first, siblings in order) with the canvas groups' combined effect. The
// UI's draw layer draws in this order and the event system hits in the reverse one.

#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/canvas_group.h"

namespace engine {

class Canvas;
class UIGraphic;
class World;

// Active, enabled canvases drawn on their own (roots, and canvases on top): those on top last,
// then ascending sorting order, then the order they were switched on (for a loaded scene, its
// hierarchy order). The list is kept by the UI and reused; it holds until the next call.
const std::vector<Canvas*>& CanvasesInDrawOrder(const World& world);

// Active, enabled graphics below (and on) the canvas's object, but for those of a canvas on top
// below it, which is visited on its own.
void VisitGraphics(Canvas& canvas, const std::function<void(UIGraphic&, const GroupEffect&)>& visit);

// The topmost graphic of the canvas that takes the pointer at the screen point (it accepts the
// pointer, every canvas group above it lets it through, and the point lies on it), or null.
UIGraphic* GraphicAt(Canvas& canvas, Vec2 screenPoint);

// Lays out every root canvas (Canvas::Layout).
void LayoutCanvases(const World& world);

}  // namespace engine
