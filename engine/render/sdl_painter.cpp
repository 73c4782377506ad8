#include "engine/render/sdl_painter.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_raster.h"

namespace engine {

namespace {

// A block of text rendered once, white, and tinted when drawn; remade when what it shows changes.
// It starts on a texture of its own; drawn unchanged kSettledDraws times, it moves onto an atlas
// page among the pictures it is drawn with. A text that changes all the time (a clock, a counter)
// stays apart, so that it does not fill pages with the room of its old blocks.
struct TextBlock {
    static constexpr int kSettledDraws = 30;
    std::string text, font;
    int pixels = 0, wrapPixels = 0;
    FontStyle style = FontStyle::Normal;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    OwnedTexture texture;
    AtlasPlace place;    // on a page, once settled
    SurfacePtr surface;  // the pixels, until they go onto a page
    int draws = 0;       // unchanged since made
    SDL_Point size{};

    SDL_Texture* For(const RenderContext* ctx) const {
        return place.page ? place.page->texture.For(ctx) : texture.For(ctx);
    }

    bool Shows(std::string_view t, const TextStyle& s, int px, int wrap) const {
        return text == t && font == s.font && pixels == px && wrapPixels == wrap && style == s.style &&
               alignment == s.alignment;
    }
};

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

void SdlPainter::Begin(std::shared_ptr<RenderContext> ctx, SDL_Surface* pixels, int screenWidth, int screenHeight,
                       Color background, bool mayWait, bool batching) {
    ctx_ = std::move(ctx);
    screenWidth_ = static_cast<float>(screenWidth);
    screenHeight_ = static_cast<float>(screenHeight);
    mayWait_ = mayWait;
    batching_ = batching;
    batchTexture_ = nullptr;
    fillRun_ = false;
    runStart_ = 0;
    drawnRuns_ = 0;
    cleared_ = false;
    softQuads_.clear();
    softPictures_.clear();
    lastTexture_ = nullptr;
    figures_ = {};
    target_ = {};
    if (pixels && ctx_->software && soft::CanDrawInto(pixels->format->format) && !SDL_MUSTLOCK(pixels) &&
        pixels->w == screenWidth && pixels->h == screenHeight)
        target_ = {pixels->pixels, pixels->w, pixels->h, pixels->pitch, false};
    frame_.runs.clear();
    frame_.vertices.clear();
    frame_.areas.clear();
    frame_.background = {background.R8(), background.G8(), background.B8(), 255};
    frame_.pixels = target_.pixels;
    frame_.width = screenWidth;
    frame_.height = screenHeight;
    frame_.batching = batching;
    frame_.context = ctx_->serial;
}

bool SdlPainter::Frame::SameAs(const Frame& o) const {
    // The corners' bytes: a corner that moved by the least amount, or a colour by one, differs.
    static_assert(sizeof(SDL_Vertex) == 5 * 4 && sizeof(SDL_Rect) == 4 * 4, "compared as bytes");
    auto sameBytes = [](const auto& a, const auto& b) {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
    };
    return context != 0 && context == o.context && textureWrites == o.textureWrites && pixels == o.pixels &&
           width == o.width && height == o.height && batching == o.batching && background.r == o.background.r &&
           background.g == o.background.g && background.b == o.background.b && runs == o.runs &&
           sameBytes(vertices, o.vertices) && sameBytes(areas, o.areas);
}

bool SdlPainter::End(bool unlessShown) {
    Flush();
    // Textures made or written to since the shown frame ended (a text's new block in the room of
    // an old one, a picture placed on a page) may show other pixels under the same names.
    frame_.textureWrites = ctx_->textureWrites;
    const bool unchanged = unlessShown && !cleared_ && frame_.SameAs(shown_);
    if (!unchanged) {
        DrawGathered();
        figures_.drawCalls = static_cast<int>(frame_.runs.size());
        drawn_ = figures_;
    }
    ctx_.reset();
    return !unchanged;
}

void SdlPainter::DrawGathered(const SDL_Texture* leaving) {
    if (leaving && leaving == batchTexture_) Flush();
    if (!cleared_) {
        const SDL_Color& c = frame_.background;
        SDL_SetRenderDrawColor(ctx_->renderer, c.r, c.g, c.b, 255);
        SDL_RenderClear(ctx_->renderer);
        cleared_ = true;
    }
    for (; drawnRuns_ < frame_.runs.size(); ++drawnRuns_)
        DrawRun(frame_.runs[drawnRuns_], drawnRuns_ ? frame_.runs[drawnRuns_ - 1].end : 0);
    Settle();
}

bool SdlPainter::Rasterise(const Run& run, size_t begin) {
    if (!target_.pixels || SDL_GetRenderTarget(ctx_->renderer)) return false;
    soft::Pixels picture;
    if (run.texture) {
        Uint32 format = 0;
        int access = 0;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        if (SDL_QueryTexture(run.texture, &format, &access, &picture.width, &picture.height) != 0 ||
            access != SDL_TEXTUREACCESS_STREAMING || !soft::CanRead(format) ||
            SDL_GetTextureBlendMode(run.texture, &blend) != 0 || blend != SDL_BLENDMODE_BLEND)
            return false;
        picture.redLow = format == SDL_PIXELFORMAT_ABGR8888;
        // A streaming texture of SDL's software renderer keeps its pixels where a lock finds them
        // for as long as it lives; the textures of a frame live past its end.
        if (SDL_LockTexture(run.texture, nullptr, &picture.pixels, &picture.pitch) != 0) return false;
        SDL_UnlockTexture(run.texture);
    }
    for (size_t i = begin; i + 4 <= run.end; i += 4) {
        soft::Quad& q = softQuads_.emplace_back();
        std::copy_n(&frame_.vertices[i], 4, q.corners);
        if (!run.texture) continue;
        // The quad's picture: its rectangle of the texture (a raster on an atlas page).
        const SDL_Rect& area = frame_.areas[i / 4];
        soft::Pixels part = picture;
        if (area.w > 0) {
            part.pixels = static_cast<Uint8*>(picture.pixels) +
                          static_cast<ptrdiff_t>(area.y) * picture.pitch + static_cast<ptrdiff_t>(area.x) * 4;
            part.width = area.w;
            part.height = area.h;
        }
        const soft::Pixels& last = softPictures_.empty() ? part : softPictures_.back();
        if (softPictures_.empty() || last.pixels != part.pixels || last.width != part.width ||
            last.height != part.height)
            softPictures_.push_back(part);
        q.picture = static_cast<int>(softPictures_.size()) - 1;
    }
    ++figures_.rasterised;
    return true;
}

void SdlPainter::Settle() {
    if (softQuads_.empty()) return;
    // What SDL holds queued (the clear, a run it drew) goes into the pixels first.
    SDL_RenderFlush(ctx_->renderer);
    bands_.Draw(target_, softQuads_, softPictures_);
    softQuads_.clear();
    softPictures_.clear();
}

void SdlPainter::Flush() {
    if (frame_.vertices.size() > runStart_)
        frame_.runs.push_back(fillRun_ ? Run{nullptr, {}, frame_.vertices.size()}
                                       : Run{batchTexture_, batchTextureSize_, frame_.vertices.size()});
    runStart_ = frame_.vertices.size();
    batchTexture_ = nullptr;
    fillRun_ = false;
}

void SdlPainter::DrawRun(const Run& run, size_t begin) {
    if (Rasterise(run, begin)) return;
    Settle();  // what was taken before this run lies under it
    const SDL_Vertex* vertices = frame_.vertices.data() + begin;
    const size_t count = run.end - begin, quads = count / 4;
    if (!run.texture) {
        // Corners 0 and 2 are opposite: a fill is upright.
        fills_.clear();
        for (size_t i = 0; i < count; i += 4) {
            SDL_FPoint a = vertices[i].position, b = vertices[i + 2].position;
            fills_.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)});
        }
        const SDL_Color c = vertices[0].color;
        SDL_SetRenderDrawColor(ctx_->renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectsF(ctx_->renderer, fills_.data(), static_cast<int>(fills_.size()));
        return;
    }
    while (indices_.size() < quads * 6) {
        int base = static_cast<int>(indices_.size() / 6 * 4);
        // Split along the diagonal from the bottom-right to the top-left corner: the software
        // renderer recognises such a pair as a rectangle and copies it as SDL_RenderCopy would.
        for (int i : {0, 1, 3, 1, 2, 3}) indices_.push_back(base + i);
    }
    // Texture coordinates of the quads' pictures become the texture's own.
    sdlVertices_.assign(vertices, vertices + count);
    for (size_t i = 0; i < count; ++i) {
        const SDL_Rect& area = frame_.areas[(begin + i) / 4];
        if (area.w <= 0) continue;
        SDL_FPoint& uv = sdlVertices_[i].tex_coord;
        uv.x = (static_cast<float>(area.x) + uv.x * static_cast<float>(area.w)) / run.textureSize.x;
        uv.y = (static_cast<float>(area.y) + uv.y * static_cast<float>(area.h)) / run.textureSize.y;
    }
    SDL_RenderGeometry(ctx_->renderer, run.texture, sdlVertices_.data(), static_cast<int>(count), indices_.data(),
                       static_cast<int>(quads * 6));
}

void SdlPainter::DrawSprite(const Sprite* sprite, const Rect2& rect, const Affine2& m, Color color,
                            const Rect2& uv, bool flipX, bool flipY) {
    if (color.A8() == 0 || rect.width == 0 || rect.height == 0) return;
    if (!sprite || sprite->File().empty()) {
        // A plain rectangle: any part of it looks the same.
        RasterView white;
        if (SDL_Texture* t = rasters_.White(ctx_, white))
            DrawTexture(t, white, rect, m, color, {0, 0, 1, 1}, false, false);
        return;
    }
    RasterView view;
    // The length of the transformed x axis (hypot's care for overflow is not needed at screen sizes).
    float shownWidth = std::fabs(rect.width) / std::max(uv.width, 1e-4f) * std::sqrt(m.a * m.a + m.b * m.b);
    if (SDL_Texture* t = rasters_.Texture(*sprite, ctx_, shownWidth, mayWait_, view))
        DrawTexture(t, view, rect, m, color, uv, flipX, flipY);
}

void SdlPainter::DrawTexture(SDL_Texture* t, const RasterView& view, const Rect2& rect, const Affine2& m, Color color,
                             const Rect2& uv, bool flipX, bool flipY) {
    const SDL_Point size = view.size;
    if (std::fabs(m.Determinant()) <= 0) return;
    float u0 = uv.x, u1 = uv.x + uv.width;
    float vTop = 1 - (uv.y + uv.height), vBottom = 1 - uv.y;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(vTop, vBottom);
    Vec2 corners[4] = {m.Apply({rect.x, rect.y}), m.Apply({rect.x + rect.width, rect.y}),
                       m.Apply({rect.x + rect.width, rect.y + rect.height}), m.Apply({rect.x, rect.y + rect.height})};
    if (std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f && m.a > 0 && m.d > 0) {
        // Upright: corner 0 is the lower left, corner 2 the upper right.
        float x0 = corners[0].x, y0 = corners[0].y, x1 = corners[2].x, y1 = corners[2].y;
        // A picture shown at its own size lands on whole pixels, one texel to a pixel: sharp, and
        // the software renderer copies it without scaling.
        float texW = uv.width * static_cast<float>(size.x), texH = uv.height * static_cast<float>(size.y);
        if (std::fabs(x1 - x0 - texW) < 0.01f && std::fabs(y1 - y0 - texH) < 0.01f) {
            x0 = std::round(x0);
            y0 = std::round(y0);
            x1 = x0 + texW;
            y1 = y0 + texH;
        }
        if (x1 <= 0 || y1 <= 0 || x0 >= screenWidth_ || y0 >= screenHeight_) return;  // off the screen
        // Cut to the screen: the software renderer would scale a picture that sticks out into a
        // temporary copy of all of it, every frame.
        float cx0 = std::max(x0, 0.0f), cy0 = std::max(y0, 0.0f);
        float cx1 = std::min(x1, screenWidth_), cy1 = std::min(y1, screenHeight_);
        float du = (u1 - u0) / (x1 - x0), dv = (vTop - vBottom) / (y1 - y0);
        float nu0 = u0 + (cx0 - x0) * du, nu1 = u0 + (cx1 - x0) * du;
        float nvBottom = vBottom + (cy0 - y0) * dv, nvTop = vBottom + (cy1 - y0) * dv;
        u0 = nu0;
        u1 = nu1;
        vBottom = nvBottom;
        vTop = nvTop;
        corners[0] = {cx0, cy0};
        corners[1] = {cx1, cy0};
        corners[2] = {cx1, cy1};
        corners[3] = {cx0, cy1};
        if (view.plain && batching_ && ctx_->software) {
            // The picture's colour tinted as SDL's software renderer tints a texture: a fill of
            // that colour covers the same pixels as the quad and blends them the same (the tests
            // compare the two). A graphics processor tints in its own arithmetic, and draws a
            // texture as fast as a fill.
            auto tint = [](Uint8 a, Uint8 b) { return static_cast<Uint8>(a * b / 255); };
            SDL_Color fill{tint(view.colour.r, color.R8()), tint(view.colour.g, color.G8()),
                           tint(view.colour.b, color.B8()), tint(view.colour.a, color.A8())};
            if (fill.a == 0) return;
            const SDL_Color run = fillRun_ ? frame_.vertices[runStart_].color : SDL_Color{};
            bool sameRun = fillRun_ && fill.r == run.r && fill.g == run.g && fill.b == run.b && fill.a == run.a;
            if (!sameRun) Flush();
            fillRun_ = true;
            for (const Vec2& p : corners) frame_.vertices.push_back({{p.x, screenHeight_ - p.y}, fill, {0, 0}});
            frame_.areas.push_back({});
            ++figures_.quads;
            return;
        }
    }
    if (!t) return;
    if (t != batchTexture_ || !batching_ || fillRun_) Flush();
    if (batchTexture_ != t) {
        // A run in another texture than the last: a graphics processor binds it.
        if (t != lastTexture_) ++figures_.textureSwitches;
        lastTexture_ = t;
    }
    batchTexture_ = t;
    batchTextureSize_ = {static_cast<float>(view.textureSize.x), static_cast<float>(view.textureSize.y)};
    frame_.areas.push_back(view.area);
    SDL_Color col{color.R8(), color.G8(), color.B8(), color.A8()};
    const SDL_FPoint tex[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    for (int i = 0; i < 4; ++i)
        frame_.vertices.push_back({{corners[i].x, screenHeight_ - corners[i].y}, col, tex[i]});
    ++figures_.quads;
    if (!batching_) Flush();
}

void SdlPainter::DrawText(std::string_view text, const TextStyle& style, Color color, const Rect2& box,
                          const Affine2& m, float rasterScale, std::shared_ptr<void>& cache) {
    if (text.empty() || color.A8() == 0 || rasterScale <= 0) return;
    int pixels = std::max(1, static_cast<int>(std::lround(style.size * rasterScale)));
    int wrapPixels = style.wrap ? static_cast<int>(std::lround(box.width * rasterScale)) : 0;
    if (!cache) cache = std::make_shared<TextBlock>();
    auto& block = *static_cast<TextBlock*>(cache.get());
    SDL_Texture* t = block.Shows(text, style, pixels, wrapPixels) ? block.For(ctx_.get()) : nullptr;
    if (!t) {
        // Quads gathered this frame may show the old block (a page lets go of its texture with
        // its last raster): they are drawn first.
        if (SDL_Texture* old = block.For(ctx_.get())) DrawGathered(old);
        block.texture.Reset();
        block.place = {};
        block.draws = 0;
        block.text.assign(text);
        block.font = style.font;
        block.pixels = pixels;
        block.wrapPixels = wrapPixels;
        block.style = style.style;
        block.alignment = style.alignment;
        const FontFace* face = fonts_.Face(style.font, pixels, style.style);
        if (!face) return;
        TextLayout layout =
            LayoutText(text, *face, static_cast<float>(wrapPixels), style.wrap, style.alignment);
        SurfacePtr surface = RenderBlock(*face, layout);
        t = surface ? ctx_->MakeTexture(surface.get()) : nullptr;
        if (!t) return;
        block.texture = OwnedTexture(ctx_, t);
        block.size = {surface->w, surface->h};
        block.surface = std::move(surface);
    } else if (block.surface && ++block.draws >= TextBlock::kSettledDraws) {
        AtlasPlace place = rasters_.Place(ctx_, *block.surface);
        if (place.page) {
            DrawGathered(t);  // quads gathered this frame may show its own texture
            block.place = std::move(place);
            block.texture.Reset();
            t = block.place.page->texture.For(ctx_.get());
        }
        block.surface.reset();  // on a page, or too large for one
    }
    RasterView view{block.size};
    if (block.place.page) {
        view.area = block.place.rect;
        view.textureSize = {block.place.page->size, block.place.page->size};
    }
    float w = static_cast<float>(block.size.x) / rasterScale,
          h = static_cast<float>(block.size.y) / rasterScale;
    float x = box.x + (box.width - w) * AlignmentX(style.alignment);
    float y = box.y + (box.height - h) * (1 - AlignmentY(style.alignment));
    DrawTexture(t, view, {x, y, w, h}, m, color, {0, 0, 1, 1}, false, false);
}

}  // namespace engine
