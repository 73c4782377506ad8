#pragma once
// The Painter of the renderer: SDL render calls on one context. Screen points come in with y up
// and are flipped here, once, to SDL's y-down pixels.

#include <memory>

#include "engine/render/painter.h"
#include "engine/render/render_context.h"

namespace engine {

class Fonts;

class SdlPainter final : public Painter {
  public:
    SdlPainter(std::shared_ptr<RenderContext> ctx, Fonts& fonts, int screenHeight)
        : ctx_(std::move(ctx)), fonts_(fonts), screenHeight_(static_cast<float>(screenHeight)) {}

    void DrawSprite(const Sprite* sprite, const Rect2& rect, const Affine2& toScreen, Color color,
                    const Rect2& uv, bool flipX, bool flipY) override;
    void DrawText(std::string_view text, const TextStyle& style, Color color, const Rect2& box,
                  const Affine2& toScreen, float rasterScale, std::shared_ptr<void>& cache) override;

    // A texture of `sourceSize` pixels over `rect` of the local frame.
    void DrawTexture(SDL_Texture* texture, SDL_Point sourceSize, const Rect2& rect, const Affine2& toScreen,
                     Color color, const Rect2& uv, bool flipX, bool flipY);

  private:
    std::shared_ptr<RenderContext> ctx_;
    Fonts& fonts_;
    float screenHeight_;
};

}  // namespace engine
