#include "engine/ui/ui_text.h"

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_rect.h"

namespace engine {

const std::string& FontFile::For(const std::string& contentPath) {
    if (known_ && contentPath == path_) return file_;
    known_ = true;
    path_ = contentPath;
    file_.clear();
    Runtime* r = Runtime::TryCurrent();
    const Resources* resources = r ? r->Find<Resources>() : nullptr;
    if (contentPath.empty() || !resources) return file_;
    if (auto file = resources->Locate(contentPath))
        file_ = file->string();
    else
        log::Error("The font '" + contentPath + "' is not in the content; using the default font");
    return file_;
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
    TextStyle s = Style();
    s.font = fontFile_.For(font);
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
