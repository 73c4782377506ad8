/*
 * Writes a UI graphic's alpha within limits; NaN fails both comparisons and is ignored.
 */
#include "game/common/extensions/graphic_extensions.h"

#include "engine/ui/ui_graphic.h"

namespace game {

void GraphicExtensions::ChangeAlpha(engine::UIGraphic& graphic, float alpha) {
    if (alpha >= 0 && alpha <= 1) graphic.SetAlpha(alpha);
}

}  // namespace game
