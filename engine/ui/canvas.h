#pragma once
// The root of a UI tree, drawn over the world. The canvas covers the screen: its rectangle is the
// screen size divided by the scale factor, and the scale factor comes from the reference
// resolution, matching the screen's width (match 0), its height (match 1) or a blend of both
// (measured on a logarithmic scale, so that 0.5 sits between halving and doubling). World
// positions of the elements below it are screen pixels. An expanding canvas ("expand": true)
// instead scales so that the whole reference resolution fits the screen, and grows along the
// side where the screen is proportionally longer: a portrait layout keeps its size on a screen
// turned on its side, rather than growing with the width.
//
// Canvases draw after the world, in ascending sorting order, then in hierarchy order; elements
// inside one draw in hierarchy order (depth first, siblings in order). A canvas below another
// canvas is part of the outer one, unless it is on top.
//
// A canvas on top (`onTop`) is drawn over every draw layer, the ads of the services included
// (DrawLayer::DrawTop), and takes the presses that land on it before they do
// (PointerOverCaptures): a notice that the whole screen waits on, a developer's console. Canvases
// on top draw after all others, in the same order among themselves. One below another canvas
// (a popup of a screen) is drawn on its own: left out of the outer canvas's tree, laid out
// within it, scaled as it is and faded by its canvas groups.
//
// Content: { "type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0,
//            "sortingOrder": 0, "onTop": false }
//          { "type": "Canvas", "referenceResolution": [1080, 1920], "expand": true }

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class UIRect;

class Canvas : public Component {
  public:
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;
    bool expand = false;
    int32_t sortingOrder = 0;
    bool onTop = false;

    // UI units to screen pixels for the current screen.
    float ScaleFactor() const;
    static float ScaleFactorFor(Vec2 screen, Vec2 reference, float match);
    static float ExpandingScaleFactorFor(Vec2 screen, Vec2 reference);
    // The canvas's size in UI units.
    Vec2 Size() const;

    // Places the canvas over the screen and brings every rectangle below it in line. The UI event
    // system runs it before the frame's updates and the renderer before drawing.
    void Layout();
    UIRect& Rect();

    // Whether this canvas is the root of its UI tree (no canvas above it).
    bool IsRoot() const;
    // Whether it is drawn and hit as a tree of its own: a root, or a canvas on top.
    bool DrawnOnItsOwn() const { return onTop || IsRoot(); }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    UIRect* rect_ = nullptr;
};

// The canvas an element belongs to: the outermost canvas above it (or on it), or null.
Canvas* RootCanvasOf(const SceneObject& object);

}  // namespace engine
