#include "engine/render/sdl_painter.h"

#include <SDL_ttf.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/sprite.h"

namespace engine {

namespace {

// A block of text rendered once, white, and tinted when drawn.
struct TextBlock {
    std::string key;
    OwnedTexture texture;
    SDL_Point size{};
};

std::string TextKey(std::string_view text, const TextStyle& s, int pixels, int wrapPixels) {
    std::string k(text);
    k += '\x1f';
    k += s.font;
    k += '\x1f' + std::to_string(pixels) + ' ' + std::to_string(wrapPixels) + ' ' +
         std::to_string(static_cast<int>(s.style)) + ' ' + std::to_string(static_cast<int>(s.alignment));
    return k;
}

SurfacePtr RenderBlock(const FontFace& face, const TextLayout& layout) {
    int w = std::max(1, static_cast<int>(std::ceil(layout.width)));
    int h = std::max(1, static_cast<int>(std::ceil(layout.height)));
    SurfacePtr block(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!block) return nullptr;
    // Transparent white, so that blending glyph edges onto it keeps them white.
    SDL_FillRect(block.get(), nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
    SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLine& line = layout.lines[i];
        if (line.text.empty()) continue;
        SurfacePtr glyphs(TTF_RenderUTF8_Blended(face.Handle(), line.text.c_str(), white));
        if (!glyphs) continue;
        SDL_SetSurfaceBlendMode(glyphs.get(), SDL_BLENDMODE_BLEND);
        SDL_Rect at{static_cast<int>(std::lround(line.x)),
                    static_cast<int>(std::lround(layout.lineHeight * static_cast<float>(i))), glyphs->w,
                    glyphs->h};
        SDL_BlitSurface(glyphs.get(), nullptr, block.get(), &at);
    }
    return block;
}

}  // namespace

void SdlPainter::DrawSprite(const Sprite* sprite, const Rect2& rect, const Affine2& m, Color color,
                            const Rect2& uv, bool flipX, bool flipY) {
    if (color.A8() == 0 || rect.width == 0 || rect.height == 0) return;
    if (!sprite || sprite->File().empty()) {
        // A plain rectangle: any part of it looks the same.
        if (SDL_Texture* white = ctx_->White())
            DrawTexture(white, {1, 1}, rect, m, color, {0, 0, 1, 1}, false, false);
        return;
    }
    SDL_Point size{};
    float shownWidth = std::fabs(rect.width) / std::max(uv.width, 1e-4f) * std::hypot(m.a, m.b);
    if (SDL_Texture* t = SpriteTexture(*sprite, ctx_, shownWidth, size))
        DrawTexture(t, size, rect, m, color, uv, flipX, flipY);
}

void SdlPainter::DrawTexture(SDL_Texture* t, SDL_Point size, const Rect2& rect, const Affine2& m, Color color,
                             const Rect2& uv, bool flipX, bool flipY) {
    SDL_Rect src{static_cast<int>(std::lround(uv.x * static_cast<float>(size.x))),
                 static_cast<int>(std::lround((1 - uv.y - uv.height) * static_cast<float>(size.y))),
                 std::max(1, static_cast<int>(std::lround(uv.width * static_cast<float>(size.x)))),
                 std::max(1, static_cast<int>(std::lround(uv.height * static_cast<float>(size.y))))};
    float lenX = std::hypot(m.a, m.b), lenY = std::hypot(m.c, m.d);
    if (lenX <= 0 || lenY <= 0) return;
    float det = m.Determinant();
    bool orthogonal = std::fabs(m.a * m.c + m.b * m.d) <= 1e-3f * lenX * lenY;
    if (orthogonal) {
        // Rotation, scale and mirroring: one rotated copy. A mirrored frame is a vertical flip, then the
        // turn.
        float w = rect.width * lenX, h = rect.height * lenY;
        Vec2 c = m.Apply(rect.Center());
        SDL_FRect dst{c.x - w * 0.5f, (screenHeight_ - c.y) - h * 0.5f, w, h};
        double angle = -std::atan2(m.b, m.a) * kRadToDeg;
        int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | ((flipY != (det < 0)) ? SDL_FLIP_VERTICAL : 0);
        SDL_SetTextureColorMod(t, color.R8(), color.G8(), color.B8());
        SDL_SetTextureAlphaMod(t, color.A8());
        // The plain copy where it suffices: renderers take a much slower path for turned or mirrored copies.
        if (flip == 0 && std::fabs(angle) < 1e-3)
            SDL_RenderCopyF(ctx_->renderer, t, &src, &dst);
        else
            SDL_RenderCopyExF(ctx_->renderer, t, &src, &dst, angle, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        return;
    }
    // A skewed frame (a rotated parent over a non-uniform scale): two triangles.
    float u0 = uv.x, u1 = uv.x + uv.width;
    float vTop = 1 - (uv.y + uv.height), vBottom = 1 - uv.y;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(vTop, vBottom);
    SDL_Color col{color.R8(), color.G8(), color.B8(), color.A8()};
    Vec2 corners[4] = {{rect.x, rect.y},
                       {rect.x + rect.width, rect.y},
                       {rect.x + rect.width, rect.y + rect.height},
                       {rect.x, rect.y + rect.height}};
    SDL_FPoint tex[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = m.Apply(corners[i]);
        v[i] = {{p.x, screenHeight_ - p.y}, col, tex[i]};
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(ctx_->renderer, t, v, 4, indices, 6);
}

void SdlPainter::DrawText(std::string_view text, const TextStyle& style, Color color, const Rect2& box,
                          const Affine2& m, float rasterScale, std::shared_ptr<void>& cache) {
    if (text.empty() || color.A8() == 0 || rasterScale <= 0) return;
    int pixels = std::max(1, static_cast<int>(std::lround(style.size * rasterScale)));
    int wrapPixels = style.wrap ? static_cast<int>(std::lround(box.width * rasterScale)) : 0;
    std::string key = TextKey(text, style, pixels, wrapPixels);
    if (!cache) cache = std::make_shared<TextBlock>();
    auto& block = *std::static_pointer_cast<TextBlock>(cache);
    SDL_Texture* t = block.key == key ? block.texture.For(ctx_.get()) : nullptr;
    if (!t) {
        block.texture.Reset();
        block.key = key;
        const FontFace* face = fonts_.Face(style.font, pixels, style.style);
        if (!face) return;
        TextLayout layout =
            LayoutText(text, *face, static_cast<float>(wrapPixels), style.wrap, style.alignment);
        SurfacePtr surface = RenderBlock(*face, layout);
        t = surface ? SDL_CreateTextureFromSurface(ctx_->renderer, surface.get()) : nullptr;
        if (!t) return;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        block.texture = OwnedTexture(ctx_, t);
        block.size = {surface->w, surface->h};
    }
    float w = static_cast<float>(block.size.x) / rasterScale,
          h = static_cast<float>(block.size.y) / rasterScale;
    float x = box.x + (box.width - w) * AlignmentX(style.alignment);
    float y = box.y + (box.height - h) * (1 - AlignmentY(style.alignment));
    DrawTexture(t, block.size, {x, y, w, h}, m, color, {0, 0, 1, 1}, false, false);
}

}  // namespace engine
