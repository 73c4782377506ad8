/*
 * Draws a text inside its rect, with the font file located through the engine's resources. The
 * located path is kept beside the name it was found for, and is looked up again only when the name
 * changes.
 */
#include "engine/ui_text.h"

#include <map>
#include <set>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "engine/ui_rect.h"

namespace engine {

// An empty result covers three cases: no font named, no current engine, or a file that is not in
// the content. Only the last one is logged.
std::string ResolveFontPath(const std::string& contentPath) {
    if (contentPath.empty()) return {};
    Engine* e = Engine::TryCurrent();
    if (!e) return {};
    auto file = e->GetResources().Locate(contentPath);
    if (!file) {
        log::Error("The font '" + contentPath + "' is not in the content; using the default font");
        return {};
    }
    return file->string();
}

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
    if (font != resolvedFor_) {
        // Recorded even when the lookup finds nothing; otherwise a missing font would be searched
        // for and logged at every paint.
        resolvedFor_ = font;
        resolvedFont_ = ResolveFontPath(font);
    }
    TextStyle s = Style();
    // Style() leaves the font out, so it must be added before drawing.
    s.font = resolvedFont_;
    painter.DrawText(text, s, DrawColor(alpha), r->LocalRect(), Affine2::FromMatrix(GetTransform().LocalToWorld()),
                     canvasScale, cache_);
}

static void SetTextOp(UIText& t, std::string s) { t.SetText(std::move(s)); }
static void SetFontSizeOp(UIText& t, float s) { t.SetFontSize(s); }

static TypeRegistration<UIText> textType("UIText", [](auto& t) {
    t.template Base<UIGraphic>();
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
