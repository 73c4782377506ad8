#include "game/common/extensions/ui_rect_extensions.h"

#include "engine/ui/ui_rect.h"

namespace game::UiRectExtensions {

namespace {

// Brings the rectangle in line before and after the change, so that a move of the object made
// before it counts and the object stands where the new anchors put it.
template <class Change>
void ChangeAnchors(engine::UIRect& rt, Change change) {
    rt.Sync();
    change(rt);
    rt.Sync();
}

}  // namespace

void ChangeAnchorPosX(engine::UIRect& rt, float x) {
    rt.SetAnchoredPositionX(x);
}
void ChangeAnchorPosY(engine::UIRect& rt, float y) {
    rt.SetAnchoredPositionY(y);
}

void ChangeAnchorMinX(engine::UIRect& rt, float x) {
    ChangeAnchors(rt, [x](engine::UIRect& r) { r.anchorMin.x = x; });
}
void ChangeAnchorMinY(engine::UIRect& rt, float y) {
    ChangeAnchors(rt, [y](engine::UIRect& r) { r.anchorMin.y = y; });
}
void ChangeAnchorMaxX(engine::UIRect& rt, float x) {
    ChangeAnchors(rt, [x](engine::UIRect& r) { r.anchorMax.x = x; });
}
void ChangeAnchorMaxY(engine::UIRect& rt, float y) {
    ChangeAnchors(rt, [y](engine::UIRect& r) { r.anchorMax.y = y; });
}

void ChangeLeft(engine::UIRect& rt, float left) {
    rt.SetOffsetMin({left, rt.OffsetMin().y});
}
void ChangeBottom(engine::UIRect& rt, float bottom) {
    rt.SetOffsetMin({rt.OffsetMin().x, bottom});
}
void ChangeRight(engine::UIRect& rt, float right) {
    rt.SetOffsetMax({-right, rt.OffsetMax().y});
}
void ChangeTop(engine::UIRect& rt, float top) {
    rt.SetOffsetMax({rt.OffsetMax().x, -top});
}

}  // namespace game::UiRectExtensions
