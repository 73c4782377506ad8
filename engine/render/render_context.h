#pragma once
// Internal to drawing: the SDL renderer that textures belong to, and the textures made for sprites
// and text. Textures remember their context weakly: SDL frees them with their renderer, so a
// texture whose context has gone is dropped without being destroyed again.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Sprite;

struct RenderContext {
    explicit RenderContext(SDL_Renderer* r);
    SDL_Renderer* renderer;
    // Never reused by another context, so that a texture recognises its own without locking.
    uint64_t serial;
    bool software = false;  // SDL's software renderer (offscreen, or a window's without OpenGL)
    SDL_Texture* white = nullptr;  // one white pixel, for plain rectangles
    // Textures made, and pixels written into textures, so far: a texture's name alone does not
    // say what it shows (SDL may give a new texture the name of one that has gone).
    uint64_t textureWrites = 0;
    SDL_Texture* White();
    // A texture of the surface's pixels, blended when drawn. On a software context a surface in a
    // format that the engine's own rasteriser reads becomes a streaming texture: locking it
    // reaches its pixels where they lie (SDL's software renderer keeps them in a surface of the
    // texture's own), so that the painter draws them itself.
    SDL_Texture* MakeTexture(SDL_Surface* surface);
};

// A texture owned for one context.
class OwnedTexture {
  public:
    OwnedTexture() = default;
    OwnedTexture(const std::shared_ptr<RenderContext>& ctx, SDL_Texture* t)
        : ctx_(ctx), serial_(ctx->serial), texture_(t) {}
    ~OwnedTexture() { Reset(); }
    OwnedTexture(OwnedTexture&& o) noexcept : ctx_(std::move(o.ctx_)), serial_(o.serial_), texture_(o.texture_) {
        o.texture_ = nullptr;
        o.serial_ = 0;
    }
    OwnedTexture& operator=(OwnedTexture&& o) noexcept {
        if (this != &o) {
            Reset();
            ctx_ = std::move(o.ctx_);
            serial_ = o.serial_;
            texture_ = o.texture_;
            o.texture_ = nullptr;
            o.serial_ = 0;
        }
        return *this;
    }
    void Reset() {
        if (texture_ && !ctx_.expired()) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        serial_ = 0;
        ctx_.reset();
    }
    // The texture when it belongs to `ctx` (a live context), else null.
    SDL_Texture* For(const RenderContext* ctx) const { return ctx && ctx->serial == serial_ ? texture_ : nullptr; }

  private:
    std::weak_ptr<RenderContext> ctx_;
    uint64_t serial_ = 0;
    SDL_Texture* texture_ = nullptr;
};

// An SDL surface made from an SDL_image or SDL_ttf call, freed with its owner.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace engine
