/*
 * Measures transparent margins by testing whole columns or rows from an edge inward until one
 * holds a pixel that is not fully transparent. The four public functions share ClearLines and
 * differ only in how they map a distance from the edge to a column or row.
 */
#include "game/common/extensions/texture2d_extensions.h"

#include "engine/render/sprite.h"

namespace game::Texture2DExtensions {

namespace {

bool ColumnIsClear(const engine::SpritePixels& t, int x) {
    for (int y = 0; y < t.height; ++y)
        if (t.AlphaAt(x, y) != 0) return false;
    return true;
}

bool RowIsClear(const engine::SpritePixels& t, int y) {
    for (int x = 0; x < t.width; ++x)
        if (t.AlphaAt(x, y) != 0) return false;
    return true;
}

// Lines from one edge inward: line(k) is the k-th from that edge.
template <class IsClear>
int32_t ClearLines(int count, IsClear isClear) {
    for (int k = 0; k < count; ++k)
        if (!isClear(k)) return k;
    return count;
}

}  // namespace

int32_t GetTransparentBorderLeftSize(const engine::SpritePixels& texture) {
    return ClearLines(texture.width, [&](int k) { return ColumnIsClear(texture, k); });
}

int32_t GetTransparentBorderRightSize(const engine::SpritePixels& texture) {
    // In a picture 8 wide, k = 0 tests column 7 and k = 1 column 6.
    return ClearLines(texture.width, [&](int k) { return ColumnIsClear(texture, texture.width - 1 - k); });
}

int32_t GetTransparentBorderBottomSize(const engine::SpritePixels& texture) {
    return ClearLines(texture.height, [&](int k) { return RowIsClear(texture, k); });
}

int32_t GetTransparentBorderTopSize(const engine::SpritePixels& texture) {
    // Row 0 is the bottom one, so the top edge starts at height - 1.
    return ClearLines(texture.height, [&](int k) { return RowIsClear(texture, texture.height - 1 - k); });
}

}  // namespace game::Texture2DExtensions
