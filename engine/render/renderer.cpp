#include "engine/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <typeinfo>

#include "engine/core/codecs.h"
#include "engine/core/guard.h"
#include "engine/core/reflect.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/platform/memory.h"
#include "engine/platform/own_file.h"
#include "engine/render/draw_layer.h"
#include "engine/render/font.h"
#include "engine/render/render_context.h"
#include "engine/render/sdl_painter.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_raster.h"
#include "engine/render/window.h"
#include "engine/render/world_text.h"

namespace engine {

Renderer::Renderer(Runtime& runtime)
    : runtime_(runtime),
      fonts_(std::make_unique<Fonts>(runtime.Facts().fontFile)),
      rasters_(std::make_unique<SpriteRasters>()),
      painter_(std::make_unique<SdlPainter>(*fonts_, *rasters_)) {
    // Smooth scaling of pictures drawn at another size than their pixels.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // SDL stops batching its calls when SDL_RENDER_DRIVER names a renderer (in case the program
    // draws into its context itself); this one never does.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_BATCHING, "1", SDL_HINT_DEFAULT);
}

Renderer::~Renderer() {
    ReleaseTarget();
}

Renderer* Renderer::Current() {
    Runtime* r = Runtime::TryCurrent();
    return r ? r->FindSystem<Renderer>() : nullptr;
}

void Renderer::ReleaseTarget() {
    if (ctx_) {
        if (ctx_->white) SDL_DestroyTexture(ctx_->white);
        SDL_DestroyRenderer(ctx_->renderer);
        ctx_.reset();  // textures made for it are dropped, not destroyed twice
    }
    if (offscreen_) SDL_FreeSurface(offscreen_);
    offscreen_ = nullptr;
    drawnFrame_ = -1;
}

// Whether OpenGL here can only be a software rasteriser: no graphics device offers rendering to
// this user (Linux lists one as /dev/dri/renderD*). Elsewhere the platform's choice stands.
static bool OnlySoftwareOpenGl() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().starts_with("renderD")) return false;
    return true;
#else
    return false;
#endif
}

bool Renderer::AttachWindow(std::unique_ptr<GameWindow> window, std::string* error) {
    ReleaseTarget();
    window_.reset();
    // SDL's software renderer (SDL_RENDER_DRIVER=software, or the fallback below) draws into the
    // window's own pixels; SDL would otherwise show those through an OpenGL texture and load the
    // OpenGL driver after all, which alone takes about 80 MB with a software OpenGL.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // Without a graphics device an OpenGL renderer rasterises on the processor too, through a
    // compiler of its own that takes some 80 MB once loaded; SDL's own software renderer draws
    // this game's frames as fast and steadier. SDL_RENDER_DRIVER still chooses.
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    bool software = (!chosen || !*chosen) && OnlySoftwareOpenGl();
    SDL_Renderer* r = software ? nullptr
                               : SDL_CreateRenderer(window->Sdl(), -1,
                                                    SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window->Sdl(), -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        if (error) *error = SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    window_ = std::move(window);
    ctx_ = std::make_shared<RenderContext>(r);
    int w = 0, h = 0;
    window_->DrawableSize(w, h);
    // The window shows a phone screen at its size; the desktop monitor's own density does not
    // describe that phone, so the device's density follows the window's width.
    runtime_.Get<Device>().SetScreenSize(w, h);
    log::Info(std::string("Drawing with the ") + info.name + " renderer" + (vsync_ ? " (vertical sync)" : "") +
              (software ? ": no graphics device for OpenGL" : ""));
    return true;
}

bool Renderer::EnsureTarget() {
    if (window_) {
        if (!ctx_) return false;
        SDL_GetRendererOutputSize(ctx_->renderer, &width_, &height_);
        return true;
    }
    const Device& d = runtime_.Get<Device>();
    if (ctx_ && offscreen_ && offscreen_->w == d.ScreenWidth() && offscreen_->h == d.ScreenHeight())
        return true;
    ReleaseTarget();
    if (d.ScreenWidth() <= 0 || d.ScreenHeight() <= 0) return false;
    offscreen_ =
        SDL_CreateRGBSurfaceWithFormat(0, d.ScreenWidth(), d.ScreenHeight(), 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = offscreen_ ? SDL_CreateSoftwareRenderer(offscreen_) : nullptr;
    if (!r) {
        log::Error(std::string("Nothing can be drawn: the offscreen picture cannot be made (") +
                   SDL_GetError() + ")");
        ReleaseTarget();
        return false;
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    ctx_ = std::make_shared<RenderContext>(r);
    width_ = offscreen_->w;
    height_ = offscreen_->h;
    return true;
}

uint8_t Renderer::DrawKindOf(const Component& c) {
    auto [it, added] = kinds_.try_emplace(&typeid(c), kNothing);
    if (added) {
        it->second = (dynamic_cast<const SpriteRenderer*>(&c) ? kSprite : kNothing) |
                     (dynamic_cast<const WorldText*>(&c) ? kText : kNothing) |
                     (dynamic_cast<const LabelSource*>(&c) ? kLabels : kNothing);
    }
    return it->second;
}

const std::vector<WorldDrawItem>& Renderer::WorldDrawOrder() {
    std::vector<WorldDrawItem>& items = unsorted_;
    items.clear();
    runtime_.GetWorld().ForEachObject([&](SceneObject& o) {
        if (!o.ActiveInHierarchy()) return true;
        for (const auto& c : o.Components()) {
            if (!c->Enabled()) continue;
            uint8_t kinds = DrawKindOf(*c);
            if (kinds & kSprite) {
                auto* sr = static_cast<SpriteRenderer*>(c.get());
                if (sr->sprite) items.push_back({sr->sortingOrder, false, sr});
            } else if (kinds & kText) {
                auto* wt = static_cast<WorldText*>(c.get());
                if (!wt->text.empty()) items.push_back({wt->sortingOrder, true, wt});
            }
        }
        return true;
    });
    // By sorting order, ties in hierarchy order. Sorting orders are few and close together: a
    // counting sort takes two passes and no buffer of its own once the lists have grown.
    std::vector<WorldDrawItem>& sorted = drawOrder_;
    sorted.resize(items.size());
    if (items.empty()) return sorted;
    auto [lo, hi] = std::minmax_element(items.begin(), items.end(), [](const WorldDrawItem& a, const WorldDrawItem& b) {
        return a.sortingOrder < b.sortingOrder;
    });
    int64_t low = lo->sortingOrder, range = int64_t{hi->sortingOrder} - low + 1;
    if (range > 4096) {
        std::copy(items.begin(), items.end(), sorted.begin());
        std::stable_sort(sorted.begin(), sorted.end(), [](const WorldDrawItem& a, const WorldDrawItem& b) {
            return a.sortingOrder < b.sortingOrder;
        });
        return sorted;
    }
    orderCounts_.assign(static_cast<size_t>(range) + 1, 0);
    for (const WorldDrawItem& item : items) ++orderCounts_[static_cast<size_t>(item.sortingOrder - low) + 1];
    for (size_t i = 1; i < orderCounts_.size(); ++i) orderCounts_[i] += orderCounts_[i - 1];
    for (const WorldDrawItem& item : items) sorted[orderCounts_[static_cast<size_t>(item.sortingOrder - low)]++] = item;
    return sorted;
}

// Every sprite that a component of the object names in a field: a sprite or a list of them.
template <class F>
static void ForEachSpriteField(const SceneObject& o, F&& visit) {
    static const FieldCodec* const one = &CodecFor<std::shared_ptr<Sprite>>();
    static const FieldCodec* const list = &CodecFor<std::vector<std::shared_ptr<Sprite>>>();
    for (const auto& c : o.Components()) {
        const TypeInfo* type = TypeRegistry::Get().FindFor(*c);
        if (!type) continue;
        void* self = type->SelfOf(*c);
        for (const FieldDesc& f : type->Fields()) {
            if (f.codec == one) {
                if (auto& s = *static_cast<std::shared_ptr<Sprite>*>(f.Of(self))) visit(*s);
            } else if (f.codec == list) {
                for (auto& s : *static_cast<std::vector<std::shared_ptr<Sprite>>*>(f.Of(self)))
                    if (s) visit(*s);
            }
        }
    }
}

static void CollectSprites(const Transform& t, const WorldView& view,
                           std::vector<std::pair<const Sprite*, float>>& out) {
    const SceneObject& o = t.Owner();
    // Pictures show on the object's sprite renderer, at its scale.
    if (o.GetComponent<SpriteRenderer>()) {
        Affine2 m = view.worldToScreen * Affine2::FromMatrix(t.LocalToWorld());
        float perUnit = std::hypot(m.a, m.b);
        ForEachSpriteField(o, [&](const Sprite& s) { out.emplace_back(&s, s.Size().x * perUnit); });
    }
    for (size_t i = 0; i < t.ChildCount(); ++i) CollectSprites(*t.GetChild(i), view, out);
}

void Renderer::PrepareSprites(const SceneObject& root) {
    // Headless, pictures are kept only once somebody has drawn a frame.
    if (!window_ && !ctx_) return;
    WorldView view = MainWorldView();
    if (!view.valid) return;
    std::vector<std::pair<const Sprite*, float>> sprites;
    CollectSprites(root.GetTransform(), view, sprites);
    // The largest first: they take longest and decide when the level is ready.
    std::stable_sort(sprites.begin(), sprites.end(), [](const auto& a, const auto& b) {
        return a.second * a.first->Size().y > b.second * b.first->Size().y;
    });
    for (const auto& [sprite, width] : sprites) rasters_->Prepare(*sprite, width);
}

void Renderer::WaitForPreparedSprites() {
    rasters_->WaitIdle();
}

void Renderer::ReleaseFreedPictures() {
    // A raster's pixels (megabytes, made on a worker) are freed once they are a texture. The C
    // library keeps freed blocks of that size in its heaps, which do not shrink by themselves, so
    // after frames that made textures the free memory goes back to the system. Not every frame:
    // the blocks that drawing itself takes and frees each frame would be mapped anew each time.
    int64_t uploads = rasters_->Counts().uploads;
    if (uploads == releasedAtUploads_) return;
    releasedAtUploads_ = uploads;
    platform::ReturnFreedMemory();
}

bool Renderer::SpritesPending() const {
    bool drawing = window_ || (drawnFrame_ >= 0 && drawnFrame_ + 1 >= runtime_.GetClock().FrameCount());
    return rasters_->Pending(drawing);
}

void Renderer::SetAtlas(bool atlas) {
    rasters_->SetAtlas(atlas);
}

DrawCounts Renderer::Counts() const {
    DrawCounts c;
    c.drawCalls = painter_->DrawCalls();
    c.rasterised = painter_->Rasterised();
    c.quads = painter_->Quads();
    c.textureSwitches = painter_->TextureSwitches();
    c.frame = drawnFrame_;
    c.skippedFrame = skippedFrame_;
    c.skippedFrames = skippedFrames_;
    c.rasterUploads = rasters_->Counts().uploads;
    c.rasterWaits = rasters_->Counts().drawWaits;
    return c;
}

static void DrawWorld(SdlPainter& painter, const WorldView& view, const std::vector<WorldDrawItem>& items) {
    for (const WorldDrawItem& item : items) {
        if (!item.isText) {
            auto* sr = static_cast<SpriteRenderer*>(item.component);
            const Sprite& s = *sr->sprite;
            Vec2 size = s.Size(), off = s.CenterOffset();
            Rect2 rect{off.x - size.x * 0.5f, off.y - size.y * 0.5f, size.x, size.y};
            painter.DrawSprite(&s, rect,
                               view.worldToScreen * Affine2::FromMatrix(sr->GetTransform().LocalToWorld()),
                               sr->color, {0, 0, 1, 1}, sr->flipX, sr->flipY);
        } else {
            static_cast<WorldText*>(item.component)->Paint(painter, view.worldToScreen, view.pixelsPerUnit);
        }
    }
}

void Renderer::RenderFrame() {
    DrawFrame(false);
}

bool Renderer::DrawFrame(bool unlessShown) {
    if (!EnsureTarget()) return false;
    World& world = runtime_.GetWorld();
    runtime_.CollectSystems(layers_);
    for (DrawLayer* layer : layers_) layer->PrepareDraw();
    WorldView view = MainWorldView();
    rasters_->UploadFinished(ctx_);
    ReleaseFreedPictures();
    // A window shows frame after frame: a sprite at a new size is shown from another of its
    // rasters until the new one is made. A headless frame is one somebody asked for: exact.
    SdlPainter& painter = *painter_;
    // SDL's software renderer draws into the offscreen picture, or into the window's surface.
    SDL_Surface* pixels = window_ ? (ctx_->software ? SDL_GetWindowSurface(window_->Sdl()) : nullptr) : offscreen_;
    painter.Begin(ctx_, pixels, width_, height_, view.background, !window_, batching_);
    if (view.valid) DrawWorld(painter, view, WorldDrawOrder());
    for (DrawLayer* layer : layers_) layer->DrawOver(painter);
    for (DrawLayer* layer : layers_) layer->DrawTop(painter);

    labels_.Clear();
    world.ForEachObject([&](SceneObject& o) {
        if (!o.ActiveInHierarchy()) return true;
        for (const auto& c : o.Components()) {
            if (!(DrawKindOf(*c) & kLabels) || !c->Enabled()) continue;
            auto* source = dynamic_cast<LabelSource*>(c.get());
            Guard("OnDrawLabels", [&] { source->OnDrawLabels(labels_); });
        }
        return true;
    });
    std::vector<const Label*>& order = labelOrder_;
    order.clear();
    for (const Label& l : labels_.All()) order.push_back(&l);
    // The deepest first, ties in the order they were given (the labels lie in one array): a
    // stable order without the buffer of a stable sort.
    std::sort(order.begin(), order.end(), [](const Label* a, const Label* b) {
        return a->depth != b->depth ? a->depth > b->depth : std::less<const Label*>()(a, b);
    });
    if (labelCaches_.size() < order.size()) labelCaches_.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const Label& l = *order[i];
        TextStyle s;
        s.size = l.fontSize;
        s.style = l.style;
        s.alignment = l.alignment;
        s.wrap = true;
        painter.DrawText(l.text, s, l.color, l.rect, Affine2{}, 1, labelCaches_[i]);
    }
    if (!painter.End(unlessShown)) return false;
    SDL_RenderFlush(ctx_->renderer);  // the frame is in the picture when this returns, not merely queued
    drawnFrame_ = runtime_.GetClock().FrameCount();
    return true;
}

void Renderer::Draw() {
    // Headless frames are drawn when somebody asks for them.
    if (!window_ || !ctx_) return;
    // A window event may have spoiled what the window shows, or changed its size.
    if (window_->TakeShownSpoiled()) painter_->ForgetShown();
    if (!DrawFrame(true)) {
        // What the window shows is this frame already: nothing is drawn or sent to it.
        skippedFrame_ = runtime_.GetClock().FrameCount();
        ++skippedFrames_;
        return;
    }
    SDL_RenderPresent(ctx_->renderer);
    painter_->KeepShown();
}

Color Renderer::PixelAt(int x, int y) {
    if (drawnFrame_ != runtime_.GetClock().FrameCount() || window_) RenderFrame();
    if (!ctx_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    SDL_Rect at{x, height_ - 1 - y, 1, 1};
    Uint32 p = 0;
    if (SDL_RenderReadPixels(ctx_->renderer, &at, SDL_PIXELFORMAT_ARGB8888, &p, 4) != 0)
        return Color::Clear();
    auto ch = [&](int shift) { return static_cast<float>((p >> shift) & 0xFF) / 255.0f; };
    return {ch(16), ch(8), ch(0), ch(24)};
}

bool Renderer::SaveScreenshot(const std::filesystem::path& file, std::string* error) {
    RenderFrame();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!ctx_) return fail("nothing is drawn");
    // The PNG writer takes pixels in its own byte order (R, G, B, A) as they are and converts any
    // other into a copy of the frame's size. A window's frame is read back so; a headless frame
    // (A, R, G, B words, which SDL's software renderer blends fastest) has red and blue swapped
    // where it lies, and back after, rather than copied.
    const bool inPlace = !window_ && offscreen_->format->format == SDL_PIXELFORMAT_ARGB8888 &&
                         SDL_BYTEORDER == SDL_LIL_ENDIAN;
    auto swapRedAndBlue = [&] {
        for (int y = 0; y < height_; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(offscreen_->pixels) + y * offscreen_->pitch);
            for (int x = 0; x < width_; ++x)
                row[x] = (row[x] & 0xFF00FF00u) | ((row[x] >> 16) & 0xFFu) | ((row[x] & 0xFFu) << 16);
        }
    };
    SurfacePtr shot;
    if (inPlace) {
        shot.reset(SDL_CreateRGBSurfaceWithFormatFrom(offscreen_->pixels, width_, height_, 32, offscreen_->pitch,
                                                      SDL_PIXELFORMAT_RGBA32));
    } else {
        shot.reset(SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32));
        if (shot &&
            SDL_RenderReadPixels(ctx_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0)
            return fail(SDL_GetError());
    }
    if (!shot) return fail(SDL_GetError());
    if (inPlace) swapRedAndBlue();
    // The frame is opaque; a window's read-back may leave alpha unset.
    SDL_SetSurfaceBlendMode(shot.get(), SDL_BLENDMODE_NONE);
    const Uint32 opaque = shot->format->Amask;
    for (int y = 0; y < shot->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) + y * shot->pitch);
        for (int x = 0; x < shot->w; ++x) row[x] |= opaque;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Written as the engine's own files are: never through a symbolic link under the file's name.
    std::string why;
    std::FILE* out = platform::OpenOwnFile(file, platform::OwnFileWrite::Replace, &why);
    SDL_RWops* rw = out ? SDL_RWFromFP(out, SDL_TRUE) : nullptr;
    if (out && !rw) {
        std::fclose(out);
        why = SDL_GetError();
    }
    bool saved = rw && IMG_SavePNG_RW(shot.get(), rw, 1) == 0;
    if (rw && !saved) why = IMG_GetError();
    if (inPlace) swapRedAndBlue();
    return saved ? true : fail(why);
}

bool WriteScreenshot(Runtime& runtime, const std::filesystem::path& file) {
    std::filesystem::path path = file.is_relative() ? runtime.Facts().dataDir / file : file;
    std::string error = "this engine draws nothing";
    if (Renderer* r = runtime.FindSystem<Renderer>(); r && r->SaveScreenshot(path, &error)) {
        log::Info("Screenshot written to " + path.string());
        return true;
    }
    log::Error("The screenshot " + path.string() + " cannot be written: " + error);
    return false;
}

static StandardSystem drawing(900, [](Runtime& r) { r.AddSystem(std::make_unique<Renderer>(r)); });

}  // namespace engine
