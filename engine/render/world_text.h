#pragma once
// Text drawn in the world among the sprites, sorted with them by sorting order. The object's
// position is the anchor point of the text block: the alignment says which point of the block
// sits there (MiddleCenter: its centre). With a wrap width above 0 lines wrap at that many world
// units. Font sizes count 100 to a world unit, as sprites' pixels do: size 50 is half a unit tall.
//
// Content: { "type": "WorldText", "text": "Tap the key", "fontSize": 40, "color": [0, 0, 0, 1],
//            "alignment": "MiddleCenter", "sortingOrder": 10 }

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/font.h"
#include "engine/render/painter.h"

namespace engine {

class WorldText : public Component {
  public:
    std::string text;
    std::string font;
    float fontSize = 36;
    Color color = Color::Black();
    TextAlignment alignment = TextAlignment::MiddleCenter;
    FontStyle fontStyle = FontStyle::Normal;
    float wrapWidth = 0;
    int32_t sortingOrder = 0;

    const std::string& Text() const { return text; }
    void SetText(std::string t) { text = std::move(t); }
    void SetSortingOrder(int32_t order) { sortingOrder = order; }

    // Draws the text; `worldToScreen` maps world units to screen pixels and `pixelsPerUnit` is its scale.
    void Paint(Painter& painter, const Affine2& worldToScreen, float pixelsPerUnit);

  private:
    std::shared_ptr<void> cache_;
    FontFile fontFile_;
};

}  // namespace engine
