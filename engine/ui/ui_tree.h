#pragma once
// Walking the UI: the root canvases in drawing order and, below one canvas, its graphics in
// drawing order (depth first, siblings in order) with the canvas groups' combined effect. The
// UI's draw layer draws in this order and the event system hits in the reverse one.

#include <functional>
#include <vector>

#include "engine/ui/canvas_group.h"

namespace engine {

class Canvas;
class UIGraphic;
class World;

// Active, enabled root canvases: ascending sorting order, then the order they were switched on
// (for a loaded scene, its hierarchy order). The list is kept by the UI and reused; it holds
// until the next call.
const std::vector<Canvas*>& CanvasesInDrawOrder(const World& world);

// Active, enabled graphics below (and on) the canvas's object.
void VisitGraphics(Canvas& canvas, const std::function<void(UIGraphic&, const GroupEffect&)>& visit);

// Lays out every root canvas (Canvas::Layout).
void LayoutCanvases(const World& world);

}  // namespace engine
