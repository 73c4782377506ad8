#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/render_context.h"
#include "engine/render/sprite.h"

namespace engine {

SDL_Texture* RenderContext::White() {
    if (!white) {
        SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!s) return nullptr;
        SDL_FillRect(s.get(), nullptr, 0xFFFFFFFFu);
        white = SDL_CreateTextureFromSurface(renderer, s.get());
        if (white) SDL_SetTextureBlendMode(white, SDL_BLENDMODE_BLEND);
    }
    return white;
}

namespace {

struct Raster {
    float scale = 0;  // multiple of the picture's own size (PNG: 1)
    OwnedTexture texture;
    SDL_Point size{};
};

struct SpriteTextures {
    std::vector<Raster> rasters;
    bool broken = false;
};

SurfacePtr LoadPicture(const Sprite& sprite, float scale, std::string& error) {
    SurfacePtr s;
    if (sprite.IsVector()) {
        SDL_RWops* rw = SDL_RWFromFile(sprite.File().c_str(), "rb");
        if (rw) {
            int w = std::max(1, static_cast<int>(std::lround(sprite.PixelWidth() * scale)));
            int h = std::max(1, static_cast<int>(std::lround(sprite.PixelHeight() * scale)));
            s.reset(IMG_LoadSizedSVG_RW(rw, w, h));
            SDL_RWclose(rw);
        }
    } else {
        s.reset(IMG_Load(sprite.File().c_str()));
    }
    if (!s) error = IMG_GetError();
    return s;
}

}  // namespace

SDL_Texture* SpriteTexture(const Sprite& sprite, const std::shared_ptr<RenderContext>& ctx, float pixelWidth,
                           SDL_Point& sourceSize) {
    if (sprite.File().empty()) return nullptr;
    if (!sprite.renderData) sprite.renderData = std::make_shared<SpriteTextures>();
    auto& data = *std::static_pointer_cast<SpriteTextures>(sprite.renderData);
    if (data.broken) return nullptr;
    float scale = 1;
    if (sprite.IsVector() && sprite.PixelWidth() > 0) {
        float want = std::clamp(pixelWidth / static_cast<float>(sprite.PixelWidth()), 0.125f, 8.0f);
        scale = std::exp2(std::ceil(std::log2(want) - 1e-4f));
    }
    for (auto& r : data.rasters) {
        if (r.scale != scale) continue;
        if (SDL_Texture* t = r.texture.For(ctx.get())) {
            sourceSize = r.size;
            return t;
        }
        r.texture.Reset();  // made for a renderer that has gone
    }
    std::erase_if(data.rasters, [&](const Raster& r) { return r.scale == scale; });
    std::string error;
    SurfacePtr surface = LoadPicture(sprite, scale, error);
    SDL_Texture* t = surface ? SDL_CreateTextureFromSurface(ctx->renderer, surface.get()) : nullptr;
    if (!t) {
        if (error.empty()) error = SDL_GetError();
        log::Error("The sprite " + (sprite.Path().empty() ? sprite.File() : sprite.Path()) +
                   " cannot be drawn: " + error);
        data.broken = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    Raster r;
    r.scale = scale;
    r.texture = OwnedTexture(ctx, t);
    r.size = {surface->w, surface->h};
    sourceSize = r.size;
    data.rasters.push_back(std::move(r));
    return t;
}

}  // namespace engine
