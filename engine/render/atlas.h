#pragma once
// Internal to drawing: atlas pages, textures that many sprites' rasters share, so that the draw
// walk's run of quads of one texture spans sprites of many pictures (for a graphics processor one
// draw call and no texture switch). A page is square: 2048 pixels, 4096 for a screen longer than
// 2048 (whose pictures are larger), or the device's limit below that. A page of 4096 takes 64 MB,
// which a phone's graphics processor takes from the phone's memory, and a level's pictures at a
// screen of 1080 x 1920 take about 18 MB, the largest of them on textures of their own.
//
// Rasters lie on shelves, each with a border of one pixel that repeats its edge, so that a
// graphics processor filtering at a picture's edge reads what a texture of the picture's own would
// give it. A raster wider or taller than half a page keeps a texture of its own. A page lives
// while a raster lies on it; the room of a raster that goes is not used again (a level's pictures
// are made and let go together, and their pages with them).
//
// Pages are ARGB8888, streaming on a software context, whose pixels the engine's rasteriser reads
// where they lie (engine/render/soft_raster.h): a raster is its rectangle of the page.

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/render/render_context.h"

namespace engine {

struct AtlasPage {
    OwnedTexture texture;
    int size = 0;
    struct Shelf {
        int y = 0, height = 0, x = 0;  // x: the first free column
    };
    std::vector<Shelf> shelves;
    int top = 0;  // the first row below the shelves
};

// Where a raster lies: its page (kept while the raster is) and its pixels' rectangle, without the
// border. No page: the raster did not go into one.
struct AtlasPlace {
    std::shared_ptr<AtlasPage> page;
    SDL_Rect rect{};
};

class Atlas {
  public:
    // The pixels put into a page of `ctx`'s, or no page when they are too large for one or the
    // page cannot be made.
    AtlasPlace Place(const std::shared_ptr<RenderContext>& ctx, const SDL_Surface& pixels);
    // The side of the pages for a renderer and the screen it draws.
    static int PageSize(SDL_Renderer* renderer);

  private:
    // Room for w x h pixels (border included) on `page`.
    static bool Room(AtlasPage& page, int w, int h, SDL_Point& at);

    uint64_t context_ = 0;
    int pageSize_ = 0;
    std::vector<std::weak_ptr<AtlasPage>> pages_;
};

}  // namespace engine
