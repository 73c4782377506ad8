#pragma once
// What a module above the renderer draws over the world. A system that is also a DrawLayer is
// drawn by the renderer in every frame it draws: after the world, before the labels, in the
// order of the systems. The UI draws its canvases this way, so that drawing knows nothing of it.
//
// Layers draw in two passes: every layer's DrawOver, then every layer's DrawTop. What a layer
// draws over the others whatever their order (the ads of the services lie over the UI) is drawn
// in the first; what must lie above even that (a notice over the whole screen, a developer's
// console) in the second.

namespace engine {

class Painter;

class DrawLayer {
  public:
    virtual ~DrawLayer() = default;
    // Before anything of the frame is drawn (the UI lays its canvases out here).
    virtual void PrepareDraw() {}
    // Draws over the world; positions reach the painter in screen pixels.
    virtual void DrawOver(Painter& painter) = 0;
    // Over what every layer drew in DrawOver.
    virtual void DrawTop(Painter& /*painter*/) {}
};

}  // namespace engine
