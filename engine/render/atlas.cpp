/*
 * Packs small pictures into shared textures. Place copies a picture into a bordered buffer, looks
 * through the living pages for one where Room can reserve a rectangle, makes a new page when none
 * can, and uploads the buffer there. The atlas holds its pages weakly, so the places it returns
 * are what keep them alive.
 */
#include "engine/render/atlas.h"

#include <algorithm>
#include <cstdint>

namespace engine {

int Atlas::PageSize(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    int limit = 0;  // none said
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0 &&
        info.max_texture_height > 0)
        limit = std::min(info.max_texture_width, info.max_texture_height);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const int wanted = std::max(w, h) > 2048 ? 4096 : 2048;
    // A device limit below the wanted side wins: a 2560 wide screen wants 4096, but a limit of
    // 2048 gives 2048.
    return limit > 0 ? std::min(wanted, limit) : wanted;
}

bool Atlas::Room(AtlasPage& page, int w, int h, SDL_Point& at) {
    // The lowest shelf that takes the picture and is not much taller than it.
    AtlasPage::Shelf* best = nullptr;
    for (AtlasPage::Shelf& s : page.shelves)
        if (s.height >= h && s.height <= h + h / 2 + 4 && s.x + w <= page.size &&
            (!best || s.height < best->height))
            best = &s;
    if (!best) {
        // Both checks come before the shelf is added, so a refusal leaves the page unchanged.
        if (page.top + h > page.size || w > page.size) return false;
        best = &page.shelves.emplace_back(AtlasPage::Shelf{page.top, h, 0});
        page.top += h;
    }
    at = {best->x, best->y};
    best->x += w;
    return true;
}

AtlasPlace Atlas::Place(const std::shared_ptr<RenderContext>& ctx, const SDL_Surface& pixels) {
    // Pages of another context cannot take this one's pictures. Clearing the list drops weak
    // references only, so places already given out keep their pages.
    if (ctx->serial != context_) {
        pages_.clear();
        context_ = ctx->serial;
        pageSize_ = PageSize(ctx->renderer);
    }
    // One border pixel on each side; with pages of 2048 the largest picture side is therefore
    // 1022.
    const int w = pixels.w + 2, h = pixels.h + 2;
    if (pixels.w <= 0 || pixels.h <= 0 || w > pageSize_ / 2 || h > pageSize_ / 2) return {};
    // The picture as the pages' format (a lossless copy for the formats that rasters come in),
    // with its edge repeated round it.
    SurfacePtr argb(SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&pixels), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb || SDL_MUSTLOCK(argb.get())) return {};
    std::vector<Uint32> bordered(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        // Rows 0 and 1 both read source row 0, and the last two both read the last one, which
        // fills the border above and below, corners included.
        const int sy = std::clamp(y - 1, 0, pixels.h - 1);
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + sy * argb->pitch);
        Uint32* out = bordered.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        out[0] = row[0];
        std::copy_n(row, pixels.w, out + 1);
        out[w - 1] = row[pixels.w - 1];
    }
    std::erase_if(pages_, [](const std::weak_ptr<AtlasPage>& p) { return p.expired(); });
    std::shared_ptr<AtlasPage> page;
    SDL_Point at{};
    for (const auto& weak : pages_) {
        std::shared_ptr<AtlasPage> p = weak.lock();
        // The texture is checked before Room, since Room reserves space at once.
        if (p && p->texture.For(ctx.get()) && Room(*p, w, h, at)) {
            page = std::move(p);
            break;
        }
    }
    if (!page) {
        SDL_Texture* t = SDL_CreateTexture(
            ctx->renderer, SDL_PIXELFORMAT_ARGB8888,
            ctx->software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, pageSize_, pageSize_);
        if (!t) return {};
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        page = std::make_shared<AtlasPage>();
        page->texture = OwnedTexture(ctx, t);
        page->size = pageSize_;
        pages_.push_back(page);
        if (!Room(*page, w, h, at)) return {};
    }
    const SDL_Rect area{at.x, at.y, w, h};
    ++ctx->textureWrites;
    if (SDL_UpdateTexture(page->texture.For(ctx.get()), &area, bordered.data(), w * 4) != 0) return {};
    // The rectangle skips the border, so callers see the picture's own pixels alone.
    return {std::move(page), {at.x + 1, at.y + 1, pixels.w, pixels.h}};
}

}  // namespace engine
