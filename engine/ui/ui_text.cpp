/*
 * Draws a label by gathering its current fields into a text style at each paint, and registers the
 * type for content.
 */
#include "engine/ui/ui_text.h"

#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_rect.h"

namespace engine {

// Leaves the font unset: Paint adds it from the font file lookup.
TextStyle UIText::Style() const {
    TextStyle s;
    s.size = fontSize;
    s.style = fontStyle;
    s.alignment = alignment;
    s.wrap = wrap;
    return s;
}

void UIText::Paint(Painter& painter, float alpha, float canvasScale) {
    const UIRect* r = Rect();
    if (!r || text.empty()) return;
    TextStyle s = Style();
    s.font = fontFile_.For(font);
    // The rectangle is in local units around the pivot (with the default fields, -50 to 50 on both
    // axes), so the matrix has to carry it to the world.
    painter.DrawText(text, s, DrawColor(alpha), r->LocalRect(),
                     Affine2::FromMatrix(GetTransform().LocalToWorld()), canvasScale, cache_);
}

static void SetTextOp(UIText& t, std::string s) {
    t.SetText(std::move(s));
}
static void SetFontSizeOp(UIText& t, float s) {
    t.SetFontSize(s);
}

static TypeRegistration<UIText> textType("UIText", [](auto& t) {
    t.Describe("A text label drawn inside its object's UIRect.");
    t.template Base<UIGraphic>();
    // These strings are the keys in content files: renaming one breaks existing content, renaming
    // the member does not.
    t.Field("text", &UIText::text);
    t.Field("font", &UIText::font);
    t.Field("fontSize", &UIText::fontSize);
    t.Field("alignment", &UIText::alignment);
    t.Field("wrap", &UIText::wrap);
    t.Field("fontStyle", &UIText::fontStyle);
    t.Op("SetText", &SetTextOp);
    t.Op("SetFontSize", &SetFontSizeOp);
});

}  // namespace engine
