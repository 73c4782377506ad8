#pragma once
// A UI text label: drawn inside its rectangle, wrapped at the rectangle's width when asked, placed
// by its alignment. The font is a TrueType file from the content (empty: the default font, see
// RunFacts::fontFile); the size is in UI units.
//
// Content: { "type": "UIText", "text": "Level 7", "fontSize": 64, "color": [0, 0, 0, 1],
//            "alignment": "MiddleCenter", "wrap": true, "fontStyle": "Bold", "font": "" }

#include <memory>
#include <string>

#include "engine/render/font.h"
#include "engine/render/text_layout.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

class UIText : public UIGraphic {
  public:
    std::string text;
    std::string font;
    float fontSize = 36;
    TextAlignment alignment = TextAlignment::TopLeft;
    bool wrap = true;
    FontStyle fontStyle = FontStyle::Normal;

    const std::string& Text() const { return text; }
    void SetText(std::string t) { text = std::move(t); }
    void SetFontSize(float s) { fontSize = s; }
    TextStyle Style() const;

    void Paint(Painter& painter, float alpha, float canvasScale) override;

  private:
    std::shared_ptr<void> cache_;
    FontFile fontFile_;
};

}  // namespace engine
