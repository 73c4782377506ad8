/*
 * Turns sprite files into SDL textures. A RasterJob decodes one file into a surface, on a worker
 * or on the thread that draws, and SpriteRasters then uploads that surface to an atlas page or a
 * texture of its own. A draw asks Texture, which picks a raster of a fitting scale or adds one,
 * and either waits for it or shows another size meanwhile. Prepare queues a raster ahead of need,
 * and UploadFinished uploads what the workers have completed. A job's state goes from Queued to
 * Running to Done, and whoever swaps it out of Queued decodes it, so no job is decoded twice.
 */
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/soft_raster.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_raster.h"

namespace engine {

// A new context may be allocated at the address of a destroyed one, so cached textures are matched
// by this number and not by pointer.
static std::atomic<uint64_t> nextContextSerial{1};

RenderContext::RenderContext(SDL_Renderer* r) : renderer(r), serial(nextContextSerial.fetch_add(1)) {
    SDL_RendererInfo info{};
    // A failed query leaves `software` false, and MakeTexture then takes the general path.
    software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SDL_Texture* RenderContext::White() {
    if (!white) {
        SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!s) return nullptr;
        SDL_FillRect(s.get(), nullptr, 0xFFFFFFFFu);
        white = MakeTexture(s.get());
    }
    return white;
}

SDL_Texture* RenderContext::MakeTexture(SDL_Surface* s) {
    SDL_Texture* t = nullptr;
    const Uint32 format = s->format->format;
    // The software renderer's texture keeps the surface's own pixel format, which
    // SDL_CreateTextureFromSurface need not do. The pixels are read directly, hence no surface
    // that must be locked. If creating or filling it fails, the general path below is tried.
    if (software && soft::CanRead(format) && !SDL_MUSTLOCK(s)) {
        t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
        if (t && SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch) != 0) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
    }
    if (!t) t = SDL_CreateTextureFromSurface(renderer, s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    ++textureWrites;
    return t;
}

// ---- jobs and workers ------------------------------------------------------------------------

void RasterJob::Run() {
    if (vector) {
        if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
            surface.reset(IMG_LoadSizedSVG_RW(rw, width, height));
            // SDL_image leaves the stream open after a sized SVG load, so it is closed here
            // whether or not the load succeeded.
            SDL_RWclose(rw);
        }
    } else {
        surface.reset(IMG_Load(file.c_str()));
    }
    // SDL keeps its error text per thread. It is copied here because Upload may report it from
    // another thread.
    if (!surface) error = IMG_GetError();
    if (surface && vector) FindOneColour();
    // The release store comes last: a thread that reads Done with acquire also sees the surface,
    // the error and `oneColour`.
    state.store(Done, std::memory_order_release);
    state.notify_all();
}

void RasterJob::FindOneColour() {
    // The surface's format is SDL's, shared between threads without a lock that the thread checker
    // sees: it is read on the main thread, when the raster is uploaded. An SVG's raster has four
    // bytes a pixel, and the width of the rows says whether it has.
    const SDL_Surface& s = *surface;
    // Guards the reads below. A raster 10 pixels wide with 30-byte rows has fewer than the 40
    // bytes needed, so it is left without a single colour.
    if (s.w <= 0 || s.h <= 0 || s.pitch < 4 * s.w || SDL_MUSTLOCK(&s)) return;
    const Uint32 first = *static_cast<const Uint32*>(s.pixels);
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        for (int x = 0; x < s.w; ++x)
            if (row[x] != first) return;
    }
    oneColour = true;
}

// Returns once the job is Done. A job still Queued is claimed and decoded on the calling thread,
// so a draw doesn't wait behind the rest of the queue; one already Running is waited for.
void RasterJob::Finish() {
    int expected = Queued;
    if (state.compare_exchange_strong(expected, Running, std::memory_order_acquire)) {
        Run();
        return;
    }
    while ((expected = state.load(std::memory_order_acquire)) != Done) state.wait(expected);
}

RasterWorkers::~RasterWorkers() {
    {
        // The flag is set under the lock so that a worker between testing its condition and going
        // to sleep cannot miss the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    // Jobs still queued stay Queued: whoever needs one runs it (RasterJob::Finish).
}

void RasterWorkers::Queue(std::shared_ptr<RasterJob> job) {
    {
        std::lock_guard lock(mutex_);
        if (threads_.empty()) {
            // The decoders may set themselves up on first use; that happens here, once, not in a race.
            IMG_Init(IMG_INIT_PNG);
            for (int i = 0; i < soft::HelperThreads(); ++i) threads_.emplace_back([this] { Work(); });
        }
        queue_.push_back(std::move(job));
        // Raised under the same lock as the push, so a worker cannot count the job off before it
        // was counted in.
        ++unfinished_;
    }
    wake_.notify_one();
}

// Waits until the workers have taken and dealt with every queued job. The surfaces may still await
// upload, which UploadFinished or a draw does.
void RasterWorkers::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return unfinished_ == 0; });
}

bool RasterWorkers::Idle() {
    std::lock_guard lock(mutex_);
    return unfinished_ == 0;
}

void RasterWorkers::Work() {
    for (;;) {
        std::shared_ptr<RasterJob> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Tested before the queue is touched, so stopping does not first work through the jobs
            // that are left.
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        int expected = RasterJob::Queued;
        // The exchange fails when Finish has claimed the job first; the worker then only counts it
        // off.
        if (job->state.compare_exchange_strong(expected, RasterJob::Running, std::memory_order_acquire)) job->Run();
        // The worker's reference goes before the count drops, so once WaitIdle returns no worker
        // still holds a job.
        job.reset();
        std::lock_guard lock(mutex_);
        if (--unfinished_ == 0) idle_.notify_all();
    }
}

// ---- rasters of sprites ----------------------------------------------------------------------

namespace {

// The multiple of the picture's size that a width asks for.
float WantedScale(const Sprite& sprite, float pixelWidth) {
    // Pictures that are not vectors have one raster, at scale 1. A vector picture 64 pixels wide
    // drawn at 96 asks for 1.5; drawn at 1000 it would ask for 15.6 and gets 8.
    if (!sprite.IsVector() || sprite.PixelWidth() <= 0) return 1;
    return std::clamp(pixelWidth / static_cast<float>(sprite.PixelWidth()), 0.125f, 8.0f);
}

bool Serves(const Raster& r, float scale) { return r.scale >= scale * 0.999f && r.scale <= scale * 2.001f; }

// Creates the sprite's shared raster state on first use. The cast back relies on `renderData`
// holding nothing but a SpriteTextures.
SpriteTextures& DataOf(const Sprite& sprite) {
    if (!sprite.renderData) {
        auto data = std::make_shared<SpriteTextures>();
        data->name = sprite.Path().empty() ? sprite.File() : sprite.Path();
        sprite.renderData = data;
    }
    return *static_cast<SpriteTextures*>(sprite.renderData.get());
}

}  // namespace

// Appends a raster whose job is not yet run. The returned reference, like any other into
// `data.rasters`, holds only until the list changes again.
Raster& SpriteRasters::Add(const Sprite& sprite, SpriteTextures& data, float scale, bool toWorkers) {
    auto job = std::make_shared<RasterJob>();
    job->file = sprite.File();
    job->vector = sprite.IsVector();
    if (job->vector) {
        // Rounded, and at least 1 so that a tiny picture still has pixels: 100 by 3 at scale 0.125
        // becomes 13 by 1.
        job->width = std::max(1, static_cast<int>(std::lround(static_cast<float>(sprite.PixelWidth()) * scale)));
        job->height = std::max(1, static_cast<int>(std::lround(static_cast<float>(sprite.PixelHeight()) * scale)));
    }
    Raster r;
    r.scale = scale;
    r.job = job;
    data.rasters.push_back(std::move(r));
    if (!toWorkers) return data.rasters.back();  // made by the draw that needs it, at once
    workers_.Queue(std::move(job));
    // The flag keeps a sprite from being listed twice while several of its rasters are being made.
    if (!data.pendingListed) {
        data.pendingListed = true;
        pending_.push_back(std::static_pointer_cast<SpriteTextures>(sprite.renderData));
    }
    return data.rasters.back();
}

// Rasters still being decoded count as serving too, so repeated calls for one size queue a single
// job.
void SpriteRasters::Prepare(const Sprite& sprite, float pixelWidth) {
    if (sprite.File().empty()) return;
    SpriteTextures& data = DataOf(sprite);
    if (data.broken) return;
    float scale = WantedScale(sprite, pixelWidth);
    for (const Raster& r : data.rasters)
        if (Serves(r, scale)) return;
    Add(sprite, data, scale, true);
}

// Must run where the renderer may be used. On failure it clears `data.rasters`, so `r` and other
// references into the list are dead once it returns false.
bool SpriteRasters::Upload(SpriteTextures& data, Raster& r, const std::shared_ptr<RenderContext>& ctx) {
    r.job->Finish();
    // The atlas is tried first; without a page there the surface gets a texture of its own.
    if (r.job->surface) r.place = Place(ctx, *r.job->surface);
    SDL_Texture* t = r.place.page     ? r.place.page->texture.For(ctx.get())
                     : r.job->surface ? ctx->MakeTexture(r.job->surface.get())
                                      : nullptr;
    if (!t) {
        std::string error = r.job->error.empty() ? SDL_GetError() : r.job->error;
        log::Error("The sprite " + data.name + " cannot be drawn: " + error);
        // Marks the sprite so that later lookups don't decode the file and log the error again.
        data.broken = true;
        data.rasters.clear();
        return false;
    }
    const SDL_Surface& pixels = *r.job->surface;
    if (r.place.page) {
        r.view = {{pixels.w, pixels.h}, r.place.rect, {r.place.page->size, r.place.page->size}};
    } else {
        r.texture = OwnedTexture(ctx, t);
        r.view = {{pixels.w, pixels.h}, {}, {}};
    }
    // FindOneColour found all pixels equal, so the first gives the colour of the whole raster.
    if (r.job->oneColour && pixels.format->BytesPerPixel == 4 && pixels.format->Amask) {
        SDL_GetRGBA(*static_cast<const Uint32*>(pixels.pixels), pixels.format, &r.view.colour.r, &r.view.colour.g,
                    &r.view.colour.b, &r.view.colour.a);
        r.view.plain = true;
    }
    // A null job is also the mark of an uploaded raster, which the other methods test.
    r.job.reset();  // the pixels are the texture's now
    ++counts_.uploads;
    return true;
}

SDL_Texture* SpriteRasters::White(const std::shared_ptr<RenderContext>& ctx, RasterView& view) {
    view = {{1, 1}, {}, {}, true, {255, 255, 255, 255}};
    SDL_Texture* t = white_.page ? white_.page->texture.For(ctx.get()) : nullptr;
    // Placed on first use, and again when its page has no texture for this context.
    if (!t && useAtlas_) {
        SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
        if (s) SDL_FillRect(s.get(), nullptr, 0xFFFFFFFFu);
        white_ = s ? Place(ctx, *s) : AtlasPlace{};
        t = white_.page ? white_.page->texture.For(ctx.get()) : nullptr;
    }
    if (!t) return ctx->White();
    view.area = white_.rect;
    view.textureSize = {white_.page->size, white_.page->size};
    return t;
}

void SpriteRasters::UploadFinished(const std::shared_ptr<RenderContext>& ctx) {
    std::erase_if(pending_, [&](const std::weak_ptr<SpriteTextures>& weak) {
        std::shared_ptr<SpriteTextures> data = weak.lock();
        if (!data) return true;
        bool waiting = false;
        // Size and `broken` are tested on each turn because a failed Upload empties the list.
        for (size_t i = 0; i < data->rasters.size() && !data->broken; ++i) {
            Raster& r = data->rasters[i];
            if (!r.job) continue;
            if (r.job->state.load(std::memory_order_acquire) == RasterJob::Done)
                Upload(*data, r, ctx);
            else
                waiting = true;
        }
        data->pendingListed = waiting;
        return !waiting;
    });
}

SDL_Texture* SpriteRasters::Texture(const Sprite& sprite, const std::shared_ptr<RenderContext>& ctx, float pixelWidth,
                                    bool mayWait, RasterView& view) {
    if (sprite.File().empty()) return nullptr;
    SpriteTextures& data = DataOf(sprite);
    // Shortcut for repeated draws: the last answer holds for the same context and any width in its
    // range.
    if (data.lastTexture && data.lastContext == ctx->serial && pixelWidth >= data.lastMin &&
        pixelWidth <= data.lastMax) {
        view = data.lastView;
        return data.lastTexture;
    }
    if (data.broken) return nullptr;
    float scale = WantedScale(sprite, pixelWidth);
    // Rasters made for a renderer that has gone are made again.
    std::erase_if(data.rasters, [&](const Raster& r) { return !r.job && !r.TextureFor(ctx.get()); });
    Raster* chosen = nullptr;
    ptrdiff_t other = -1;  // a texture at another size, to show while the right one is made
    for (Raster& r : data.rasters) {
        if (Serves(r, scale)) {
            // Of the rasters that serve, the smallest wins.
            if (!chosen || r.scale < chosen->scale) chosen = &r;
        } else if (!r.job && (other < 0 || std::fabs(r.scale - scale) < std::fabs(data.rasters[other].scale - scale))) {
            // Kept as an index because Add below may move the list's elements.
            other = &r - data.rasters.data();
        }
    }
    if (!chosen) {
        // With scale 1 as the largest and 3 wanted, 3.75 is made, which also serves growth up to
        // there. A first raster or an in-between size is made exactly.
        float largest = 0;
        for (const Raster& r : data.rasters) largest = std::max(largest, r.scale);
        // Growing past every raster: room for some more growth.
        float make = largest > 0 && scale > largest ? std::min(8.0f, scale * 1.25f) : scale;
        // A window shows another raster of the sprite meanwhile; otherwise it is made here.
        chosen = &Add(sprite, data, make, !mayWait && other >= 0);
    }
    if (chosen->job) {
        bool done = chosen->job->state.load(std::memory_order_acquire) == RasterJob::Done;
        if (!done && !mayWait && other >= 0) {
            view = data.rasters[other].view;
            return data.rasters[other].TextureFor(ctx.get());
        }
        if (!done) ++counts_.drawWaits;
        if (!Upload(data, *chosen, ctx)) return nullptr;
    }
    SDL_Texture* t = chosen->TextureFor(ctx.get());
    // The widths this raster serves, in pixels, for the next draws.
    float perScale = sprite.IsVector() ? static_cast<float>(sprite.PixelWidth()) : 0;
    data.lastContext = ctx->serial;
    data.lastTexture = t;
    data.lastView = chosen->view;
    // For a vector picture 100 pixels wide, a raster of scale 2 is remembered for widths from 100
    // to 200. Other pictures have one raster for every width.
    data.lastMin = sprite.IsVector() ? chosen->scale * 0.5f * perScale : -1;
    data.lastMax = sprite.IsVector() ? chosen->scale * 1.0f * perScale : 1e30f;
    // Widths outside the picture's 1/8..8 range are clamped to it: the end rasters serve them too.
    if (sprite.IsVector() && chosen->scale <= 0.125f * 1.001f) data.lastMin = -1;
    if (sprite.IsVector() && chosen->scale >= 8.0f * 0.999f) data.lastMax = 1e30f;
    view = chosen->view;
    return t;
}

}  // namespace engine
