#pragma once
// Single-axis setters of a UI rectangle: the anchored position, the anchors and the corner
// offsets. One value changes; the other values keep theirs.

namespace engine {
class UIRect;
}

namespace game::UiRectExtensions {

// The position relative to the anchors.
void ChangeAnchorPosX(engine::UIRect& rt, float x);
void ChangeAnchorPosY(engine::UIRect& rt, float y);

// The lower-left and upper-right anchors (0..1 of the parent); the anchored position and the
// size delta stay, so the rectangle moves with its anchors.
void ChangeAnchorMinX(engine::UIRect& rt, float x);
void ChangeAnchorMinY(engine::UIRect& rt, float y);
void ChangeAnchorMaxX(engine::UIRect& rt, float x);
void ChangeAnchorMaxY(engine::UIRect& rt, float y);

// The lower-left corner's offset from its anchor: x = left, y = bottom.
void ChangeLeft(engine::UIRect& rt, float left);
void ChangeBottom(engine::UIRect& rt, float bottom);
// The upper-right corner's offset, given as insets from the right and top edges: x = -right,
// y = -top.
void ChangeRight(engine::UIRect& rt, float right);
void ChangeTop(engine::UIRect& rt, float top);

}  // namespace game::UiRectExtensions
