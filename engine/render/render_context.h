#pragma once
// Internal to drawing: the SDL renderer that textures belong to, and the textures made for sprites
// and text. Textures remember their context weakly: SDL frees them with their renderer, so a
// texture whose context has gone is dropped without being destroyed again.

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Sprite;

struct RenderContext {
    explicit RenderContext(SDL_Renderer* r) : renderer(r) {}
    SDL_Renderer* renderer;
    SDL_Texture* white = nullptr;  // one white pixel, for plain rectangles
    SDL_Texture* White();
};

// A texture owned for one context.
class OwnedTexture {
  public:
    OwnedTexture() = default;
    OwnedTexture(const std::shared_ptr<RenderContext>& ctx, SDL_Texture* t) : ctx_(ctx), texture_(t) {}
    ~OwnedTexture() { Reset(); }
    OwnedTexture(OwnedTexture&& o) noexcept : ctx_(std::move(o.ctx_)), texture_(o.texture_) {
        o.texture_ = nullptr;
    }
    OwnedTexture& operator=(OwnedTexture&& o) noexcept {
        if (this != &o) {
            Reset();
            ctx_ = std::move(o.ctx_);
            texture_ = o.texture_;
            o.texture_ = nullptr;
        }
        return *this;
    }
    void Reset() {
        if (texture_ && !ctx_.expired()) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        ctx_.reset();
    }
    // The texture when it belongs to `ctx`, else null.
    SDL_Texture* For(const RenderContext* ctx) const {
        auto c = ctx_.lock();
        return c.get() == ctx ? texture_ : nullptr;
    }

  private:
    std::weak_ptr<RenderContext> ctx_;
    SDL_Texture* texture_ = nullptr;
};

// The texture of a sprite for drawing `pixelWidth` pixels wide: a PNG's own pixels; an SVG
// rasterised at the smallest power-of-two multiple of its size (1/8 to 8) that is at least that
// wide, once per multiple. Null when the picture cannot be read (reported once) or the sprite has
// no file. `sourceSize` receives the texture's size.
SDL_Texture* SpriteTexture(const Sprite& sprite, const std::shared_ptr<RenderContext>& ctx, float pixelWidth,
                           SDL_Point& sourceSize);

// An SDL surface made from an SDL_image or SDL_ttf call, freed with its owner.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace engine
