#pragma once
// The rectangle of a UI element, beside its Transform. It is laid out inside its parent's
// rectangle: the anchors (0..1 of the parent, lower-left and upper-right) mark an area of the
// parent, the size is added to that area's size, and the pivot (0..1 of the element) sits at the
// anchored position, measured from the anchor point (the point of the anchor area at the pivot's
// fraction). With both anchors at one point the size is the element's own size.
//
// The rectangle drives the object's local position (x and y); rotation and scale stay on the
// Transform, so tweens of either work as on any object. Moving the Transform directly moves the
// anchored position with it. When the parent's rectangle changes size the anchored position is
// kept, and the object moves at the next layout pass (each frame, and before drawing).
//
// Local units: the local frame's origin is the element's pivot. Under a canvas (engine/ui/canvas.h)
// the world positions of UI elements are screen pixels.
//
// Content: { "type": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
//            "anchoredPosition": [40, -40], "size": [200, 80] }

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/painter.h"

namespace engine {

class UIRect : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};     // "size": added to the anchor area's size
    Vec2 anchoredPosition{0, 0};  // read and set through AnchoredPosition() while the object lives

    Vec2 AnchoredPosition();
    void SetAnchoredPosition(Vec2 p);
    void SetAnchoredPositionX(float x) { SetAnchoredPosition({x, AnchoredPosition().y}); }
    void SetAnchoredPositionY(float y) { SetAnchoredPosition({AnchoredPosition().x, y}); }

    // The element's width and height in local units.
    Vec2 Size() const;
    // Sets the size, whatever the anchors (the size delta follows).
    void SetSize(Vec2 size);
    void SetWidth(float w) { SetSize({w, Size().y}); }
    void SetHeight(float h) { SetSize({Size().x, h}); }
    // The rectangle in the local frame (origin at the pivot).
    Rect2 LocalRect() const;

    // Offsets of the lower-left and upper-right corners from the anchors' corners.
    Vec2 OffsetMin();
    Vec2 OffsetMax();
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);

    // Corners in world space (screen pixels under a canvas): lower-left, upper-left, upper-right,
    // lower-right.
    void WorldCorners(Vec3 out[4]) const;
    // Whether a world point (a screen point under a canvas) lies inside the rectangle.
    bool ContainsWorldPoint(Vec2 p) const;

    // The rectangle of the parent object, if it has one.
    UIRect* ParentRect() const;

    // Brings the object's local position in line with the rectangle (the layout pass calls this,
    // parents before children).
    void Sync();

    void OnCreate() override { Sync(); }
    void OnEnable() override { Sync(); }

  private:
    Vec2 AnchorReference() const;
    Vec2 ref_{};          // the anchor reference the local position was last placed from
    Vec3 placedLocal_{};  // the local position as last placed
    const UIRect* placedParent_ = nullptr;
    bool placed_ = false;
};

}  // namespace engine
