/*
 * Keeps an element's transform position in agreement with its anchors, pivot and anchored
 * position. Sizes are worked out on demand up the chain of parents, while positions are stored in
 * the transform and reconciled by Sync. Sync remembers the position it last left there, so it can
 * tell a move of the object itself from a change to the anchors or the parent's size.
 */
#include "engine/ui/ui_rect.h"

#include "engine/core/reflect.h"
#include "engine/core/transform.h"

namespace engine {

UIRect* UIRect::ParentRect() const {
    Transform* p = GetTransform().Parent();
    return p ? p->Owner().GetComponent<UIRect>() : nullptr;
}

Vec2 UIRect::Size() const {
    Vec2 parentSize{};
    if (const UIRect* p = ParentRect()) parentSize = p->Size();
    // The anchors take a share of the parent and sizeDelta adds to it: in a parent 800 wide,
    // anchors 0.25 to 0.75 and a delta of 20 give 420. Without a parent rectangle the size is
    // sizeDelta alone.
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

void UIRect::SetSize(Vec2 size) {
    // The span is the share that comes from the anchors; in the 420 case it is 400, so asking for
    // 500 sets the delta to 100.
    Vec2 span = Size() - sizeDelta;
    sizeDelta = size - span;
}

Rect2 UIRect::LocalRect() const {
    Vec2 s = Size();
    // The local origin is the pivot, so a width of 100 with pivot 0.5 starts at -50.
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 UIRect::AnchorReference() const {
    const UIRect* p = ParentRect();
    if (!p) return {};
    Rect2 pr = p->LocalRect();
    Vec2 lo{pr.x + anchorMin.x * pr.width, pr.y + anchorMin.y * pr.height};
    Vec2 hi{pr.x + anchorMax.x * pr.width, pr.y + anchorMax.y * pr.height};
    // The point anchoredPosition is measured from, in the parent's local frame: the pivot's
    // fraction of the way between the two anchors.
    return {lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
}

void UIRect::Sync() {
    Transform& t = GetTransform();
    Vec3 local = t.LocalPosition();
    const UIRect* parent = ParentRect();
    if (placed_ && parent == placedParent_) {
        // Compared and measured with the old ref_, before it is recomputed below, so that a
        // changed anchor or parent size is not mistaken for a move.
        if (!(local == placedLocal_)) {
            // Someone moved the object itself: that is the new anchored position.
            anchoredPosition = local.XY() - ref_;
        }
    } else if (placed_) {
        // A new parent: keep where the object is now, measured from the new anchors.
        placedParent_ = parent;
        ref_ = AnchorReference();
        anchoredPosition = local.XY() - ref_;
        placedLocal_ = local;
        return;
    }
    // On the first call, and whenever the parent is unchanged, anchoredPosition decides where the
    // object goes. The depth is kept from the transform.
    ref_ = AnchorReference();
    placedParent_ = parent;
    placed_ = true;
    Vec3 want{ref_.x + anchoredPosition.x, ref_.y + anchoredPosition.y, local.z};
    if (!(want == local)) t.SetLocalPosition(want);
    placedLocal_ = want;
}

Vec2 UIRect::AnchoredPosition() {
    Sync();
    return anchoredPosition;
}

void UIRect::SetAnchoredPosition(Vec2 p) {
    // Takes in any move made on the transform first; otherwise the second Sync would see that move
    // and overwrite p with it.
    Sync();
    anchoredPosition = p;
    Sync();
}

Vec2 UIRect::OffsetMin() {
    Vec2 ap = AnchoredPosition();
    return {ap.x - sizeDelta.x * pivot.x, ap.y - sizeDelta.y * pivot.y};
}

Vec2 UIRect::OffsetMax() {
    Vec2 ap = AnchoredPosition();
    return {ap.x + sizeDelta.x * (1 - pivot.x), ap.y + sizeDelta.y * (1 - pivot.y)};
}

void UIRect::SetOffsetMin(Vec2 v) {
    // The upper corner is read before sizeDelta changes, since it depends on it, and then stays
    // put. With a maximum of 60, a minimum of 0 and pivot 0.5, the delta becomes 60 and the
    // position 30.
    Vec2 max = OffsetMax();
    sizeDelta = max - v;
    SetAnchoredPosition({v.x + sizeDelta.x * pivot.x, v.y + sizeDelta.y * pivot.y});
}

void UIRect::SetOffsetMax(Vec2 v) {
    Vec2 min = OffsetMin();
    sizeDelta = v - min;
    SetAnchoredPosition({min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y});
}

void UIRect::WorldCorners(Vec3 out[4]) const {
    Rect2 r = LocalRect();
    const Transform& t = GetTransform();
    out[0] = t.TransformPoint({r.x, r.y, 0});
    out[1] = t.TransformPoint({r.x, r.y + r.height, 0});
    out[2] = t.TransformPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = t.TransformPoint({r.x + r.width, r.y, 0});
}

bool UIRect::ContainsWorldPoint(Vec2 p) const {
    // Tested in the local frame, so rotation and scale are taken into account.
    Vec3 local = GetTransform().InverseTransformPoint({p.x, p.y, 0});
    return LocalRect().Contains(local.XY());
}

static void SetAnchoredX(UIRect& r, float x) {
    r.SetAnchoredPositionX(x);
}
static void SetAnchoredY(UIRect& r, float y) {
    r.SetAnchoredPositionY(y);
}
static void SetWidthOp(UIRect& r, float w) {
    r.SetWidth(w);
}
static void SetHeightOp(UIRect& r, float h) {
    r.SetHeight(h);
}

static TypeRegistration<UIRect> registration("UIRect", [](auto& t) {
    t.Describe("The rectangle of a UI element inside its parent's: anchors, pivot, position and size.");
    t.Field("anchorMin", &UIRect::anchorMin);
    t.Field("anchorMax", &UIRect::anchorMax);
    t.Field("pivot", &UIRect::pivot);
    t.Field("anchoredPosition", &UIRect::anchoredPosition);
    // Content's "size" fills sizeDelta, which is the full size only when the anchors coincide or
    // there is no parent rectangle.
    t.Field("size", &UIRect::sizeDelta);
    t.Op("SetAnchoredPositionX", &SetAnchoredX);
    t.Op("SetAnchoredPositionY", &SetAnchoredY);
    t.Op("SetWidth", &SetWidthOp);
    t.Op("SetHeight", &SetHeightOp);
});

}  // namespace engine
