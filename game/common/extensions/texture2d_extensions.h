#pragma once
// The fully transparent margins of a picture: how many columns or rows at an edge have nothing
// but pixels of alpha 0. Any alpha above 0 ends the count. A picture's pixels come from
// engine::Sprite::ReadPixels; columns count from the left and rows from the bottom.

#include <cstdint>

namespace engine {
struct SpritePixels;
}

namespace game::Texture2DExtensions {

// Each gives the width (or height) for a fully transparent picture, and 0 for an empty one.
int32_t GetTransparentBorderLeftSize(const engine::SpritePixels& texture);
int32_t GetTransparentBorderRightSize(const engine::SpritePixels& texture);
int32_t GetTransparentBorderBottomSize(const engine::SpritePixels& texture);
int32_t GetTransparentBorderTopSize(const engine::SpritePixels& texture);

}  // namespace game::Texture2DExtensions
