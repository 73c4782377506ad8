#pragma once
// Internal to drawing: the pixels of sprites, made at the size they are shown and uploaded as
// textures. An SVG is rasterised on a worker thread when the renderer is told ahead which sprites
// a level shows (PrepareSprites), or on the main thread when a draw needs one that nobody asked
// for; uploading the pixels as a texture is always the main thread's (SDL renderers are
// single-threaded). Rasters are kept with their sprite for the run.
//
// Size: a raster is made at the width a draw asks for (1/8 to 8 times the picture's own size); a
// draw takes the smallest raster at least as wide as it needs, up to twice as wide. A sprite that
// grows past its rasters gets a new one a quarter wider than asked, so that a growing tween makes
// one more raster rather than one a frame. A PNG has its own pixels only.

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/atlas.h"
#include "engine/render/render_context.h"

namespace engine {

class Sprite;

// What a draw needs to know of a raster besides its texture.
struct RasterView {
    SDL_Point size{};
    // Where the raster's pixels lie in its texture (an atlas page, engine/render/atlas.h), and the
    // texture's size; none: the whole texture is the raster.
    SDL_Rect area{};
    SDL_Point textureSize{};
    // Every pixel is `colour`: drawn upright it is a filled rectangle, which SDL's software
    // renderer fills many times faster than it scales and blends the picture, to the same pixels.
    bool plain = false;
    SDL_Color colour{};
};

// One picture to rasterise at one size.
struct RasterJob {
    enum State : int { Queued, Running, Done };
    std::string file;
    bool vector = false;
    int width = 0, height = 0;  // SVG only
    std::atomic<int> state{Queued};
    // Written before the state becomes Done.
    SurfacePtr surface;
    std::string error;
    bool oneColour = false;  // an SVG's raster whose pixels are all the same

    void Run();
    // Sets `oneColour` when every pixel of an SVG's raster is the same.
    void FindOneColour();
    // Runs the job here unless a worker has taken it, then waits for it to be done.
    void Finish();
};

// Threads that run raster jobs, started with the first job.
class RasterWorkers {
  public:
    RasterWorkers() = default;
    ~RasterWorkers();
    RasterWorkers(const RasterWorkers&) = delete;
    RasterWorkers& operator=(const RasterWorkers&) = delete;

    void Queue(std::shared_ptr<RasterJob> job);
    // Until every queued job is done.
    void WaitIdle();
    bool Idle();

  private:
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::shared_ptr<RasterJob>> queue_;
    size_t unfinished_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

struct Raster {
    float scale = 0;                  // multiple of the picture's own size (PNG: 1)
    std::shared_ptr<RasterJob> job;   // until its pixels are uploaded
    AtlasPlace place;                 // its pixels on a page shared with other rasters, or
    OwnedTexture texture;             // a texture of its own
    RasterView view;
    // The texture that holds its pixels when that belongs to `ctx`, else null.
    SDL_Texture* TextureFor(const RenderContext* ctx) const {
        return place.page ? place.page->texture.For(ctx) : texture.For(ctx);
    }
};

// What drawing keeps with a sprite (Sprite::renderData).
struct SpriteTextures {
    std::string name;  // for messages: the content path, else the file
    std::vector<Raster> rasters;
    bool broken = false;
    bool pendingListed = false;  // in the renderer's list of rasters to upload
    // The raster the last draw took, and the widths it serves, so that a sprite drawn as before
    // finds it at once.
    uint64_t lastContext = 0;
    float lastMin = 0, lastMax = 0;
    SDL_Texture* lastTexture = nullptr;
    RasterView lastView;
};

// Counts for tests and figures, over the run.
struct RasterCounts {
    int64_t uploads = 0;    // textures made from rasters
    int64_t drawWaits = 0;  // rasters that a draw had to make or wait for
};

// The rasters of a renderer: jobs, their uploads, and the sprites that wait for one.
class SpriteRasters {
  public:
    // Makes sure that a raster for drawing `pixelWidth` pixels wide exists or is being made.
    void Prepare(const Sprite& sprite, float pixelWidth);
    // The texture for drawing `pixelWidth` pixels wide; `view` receives its size and colour. Null when
    // the picture cannot be read (reported once) or the sprite has no file. With `mayWait` false
    // and another raster of the sprite at hand, a missing one is made by the workers and the other
    // is drawn meanwhile.
    SDL_Texture* Texture(const Sprite& sprite, const std::shared_ptr<RenderContext>& ctx, float pixelWidth,
                         bool mayWait, RasterView& view);
    // Pixels put onto an atlas page of the rasters' (no page: too large, or pages are off).
    AtlasPlace Place(const std::shared_ptr<RenderContext>& ctx, const SDL_Surface& pixels) {
        return useAtlas_ ? atlas_.Place(ctx, pixels) : AtlasPlace{};
    }
    // One white pixel, for plain rectangles: on an atlas page like the pictures it is drawn
    // among, else the context's own.
    SDL_Texture* White(const std::shared_ptr<RenderContext>& ctx, RasterView& view);
    // Uploads the rasters that workers have finished.
    void UploadFinished(const std::shared_ptr<RenderContext>& ctx);
    void WaitIdle() { workers_.WaitIdle(); }
    // A job is queued or running; with `uploads`, or a finished one waits for its upload.
    bool Pending(bool uploads) { return !workers_.Idle() || (uploads && !pending_.empty()); }
    const RasterCounts& Counts() const { return counts_; }
    void SetAtlas(bool atlas) { useAtlas_ = atlas; }

  private:
    // A new raster of the sprite, its job queued for the workers or left for the caller to run.
    Raster& Add(const Sprite& sprite, SpriteTextures& data, float scale, bool toWorkers);
    bool Upload(SpriteTextures& data, Raster& r, const std::shared_ptr<RenderContext>& ctx);

    RasterWorkers workers_;
    Atlas atlas_;
    bool useAtlas_ = true;
    AtlasPlace white_;
    std::vector<std::weak_ptr<SpriteTextures>> pending_;  // sprites with rasters not yet uploaded
    RasterCounts counts_;
};

}  // namespace engine
