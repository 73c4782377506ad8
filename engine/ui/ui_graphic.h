#pragma once
// Visible UI elements. A graphic sits on an object with a UIRect and draws inside that rectangle;
// graphics are also what the pointer hits (when acceptsPointer is on).
//
// Content:
//   { "type": "UIImage", "sprite": "sprites/panel.svg", "color": [1, 1, 1, 0.5], "fillAmount": 1,
//     "preserveAspect": false, "textureOffset": [0, 0], "acceptsPointer": true }
// An image without a sprite is a plain rectangle of its colour.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/painter.h"

namespace engine {

class Sprite;
class UIRect;

class UIGraphic : public Component {
  public:
    Color color = Color::White();
    bool acceptsPointer = true;
    // Multiplied into the colour by controls (a pressed or disabled button); not content.
    Color tint = Color::White();

    void SetAlpha(float a) { color.a = a; }
    float Alpha() const { return color.a; }
    // The rectangle on the same object (null without one: nothing is drawn or hit).
    UIRect* Rect() const;

    // Draws the graphic; `alpha` is the canvas groups' combined opacity and `canvasScale` the
    // canvas's scale factor (UI units to pixels before the elements' own scales).
    virtual void Paint(Painter& painter, float alpha, float canvasScale) = 0;
    // Whether a screen point falls on the graphic.
    virtual bool HitTest(Vec2 screenPoint) const;

  protected:
    Color DrawColor(float alpha) const;
};

class UIImage : public UIGraphic {
  public:
    std::shared_ptr<Sprite> sprite;
    float fillAmount = 1;  // the part of the picture shown, from the left
    bool preserveAspect = false;
    // Shifts the picture inside the image (fractions of its size); it repeats, so that a scrolling
    // background can move its offset on and on.
    Vec2 textureOffset{0, 0};

    void SetSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }
    void SetFillAmount(float f) { fillAmount = Clamp01(f); }
    // Sizes the rectangle to the sprite's pixels (at 100 pixels per unit; at its own pixels per
    // unit the picture shows its pixels one to one on a canvas of scale 1).
    void SetNativeSize();

    // The part of the local rectangle that the picture covers, and the part of the picture shown
    // (0..1, v up): the aspect kept if asked, then the fill cut from the right.
    void DrawnArea(Rect2& rect, Rect2& uv) const;

    void Paint(Painter& painter, float alpha, float canvasScale) override;
};

}  // namespace engine
