#pragma once
// Alpha of a UI graphic's colour.

namespace engine {
class UIGraphic;
}

namespace game {

class GraphicExtensions {
  public:
    // Sets the colour's alpha and keeps red, green and blue; a value outside 0..1 is ignored.
    static void ChangeAlpha(engine::UIGraphic& graphic, float alpha);
};

}  // namespace game
