/*
 * Draws a text component by turning its fields into a style and a box for the painter, and
 * registers those fields and two operations by name. The font lookup and the painter's cache are
 * members, so they last from one Paint to the next.
 */
#include "engine/render/world_text.h"

#include "engine/core/reflect.h"
#include "engine/core/transform.h"

namespace engine {

void WorldText::Paint(Painter& painter, const Affine2& worldToScreen, float pixelsPerUnit) {
    if (text.empty()) return;
    TextStyle s;
    s.font = fontFile_.For(font);
    s.size = fontSize / 100.0f;
    s.style = fontStyle;
    s.alignment = alignment;
    // With a wrap width of 4 and centred text the box runs from -2 to 2, keeping the block around
    // the object's position.
    s.wrap = wrapWidth > 0;
    // A box of no height (and no width unless wrapping) at the origin: the alignment places the block around
    // it.
    Rect2 box{-wrapWidth * AlignmentX(alignment), 0, wrapWidth > 0 ? wrapWidth : 0, 0};
    // The object's transform applies first, then the world's mapping to the screen.
    painter.DrawText(text, s, color, box, worldToScreen * Affine2::FromMatrix(GetTransform().LocalToWorld()),
                     pixelsPerUnit, cache_);
}

static void SetTextOp(WorldText& t, std::string s) {
    t.SetText(std::move(s));
}

static TypeRegistration<WorldText> registration("WorldText", [](auto& t) {
    t.Describe("A text drawn in the world among the sprites and sorted with them.");
    t.Field("text", &WorldText::text);
    t.Field("font", &WorldText::font);
    t.Field("fontSize", &WorldText::fontSize);
    t.Field("color", &WorldText::color);
    t.Field("alignment", &WorldText::alignment);
    t.Field("fontStyle", &WorldText::fontStyle);
    t.Field("wrapWidth", &WorldText::wrapWidth);
    t.Field("sortingOrder", &WorldText::sortingOrder);
    t.Op("SetText", &SetTextOp);
    t.Op("SetSortingOrder", &WorldText::SetSortingOrder);
});

}  // namespace engine
