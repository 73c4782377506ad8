#pragma once
// The Painter of the renderer: SDL render calls on one context. Screen points come in with y up
// and are flipped here, once, to SDL's y-down pixels.
//
// Every picture is a textured quad. Quads that follow each other with the same texture go to SDL
// as one SDL_RenderGeometry call, so a run of sprites that share a picture costs one call however
// long it is; a quad with another texture ends the run, which keeps the drawing order exact. With
// SDL's software renderer a picture of one colour shown upright (a plain rectangle, a shade over
// the screen) is a filled rectangle instead, and runs of those in one colour are one call too.
//
// With SDL's software renderer the runs are drawn here, straight into the target's pixels
// (engine/render/soft_raster.h), after whatever SDL has queued before them; SDL gets a run still
// when a render target is set or the texture is not one whose pixels can be reached. The runs
// drawn here are gathered and drawn together, in bands of the frame on several threads, when the
// frame ends or SDL is to draw something after them.
//
// A frame is gathered before any of it is drawn: its runs, the corners, colours and pictures of
// their quads, and what else decides its pixels (the background, the target, the textures'
// contents). A window shows its last frame until it is sent another, so a frame the same as the
// one it shows need not be drawn at all: End(true) then draws nothing (the renderer's frame in a
// window asks so; a frame somebody asks for, a screenshot's, is always drawn).

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/painter.h"
#include "engine/render/render_context.h"
#include "engine/render/soft_raster.h"
#include "engine/render/sprite_raster.h"

namespace engine {

class Fonts;
class SpriteRasters;

class SdlPainter final : public Painter {
  public:
    SdlPainter(Fonts& fonts, SpriteRasters& rasters) : fonts_(fonts), rasters_(rasters) {}

    // Starts a frame, on `background`. With `mayWait` false a sprite whose raster for a new size
    // is still being made is drawn from another of its rasters meanwhile. Without `batching` every
    // quad is its own call, a textured quad (the reference that batching must match pixel for
    // pixel). `pixels` is the surface that a software context draws into (null: SDL draws
    // everything).
    void Begin(std::shared_ptr<RenderContext> ctx, SDL_Surface* pixels, int screenWidth, int screenHeight,
               Color background, bool mayWait, bool batching);
    // Ends the frame and lets go of the context: draws it, unless `unlessShown` and it is the
    // frame last kept as shown, pixel for pixel. True when it drew.
    bool End(bool unlessShown = false);
    // The frame that End drew last is what the window shows now.
    void KeepShown() { std::swap(frame_, shown_); }
    // What the window shows is no longer known (a window event may have spoiled or resized it):
    // the next frame is drawn.
    void ForgetShown() { shown_.context = 0; }

    // Figures of the last frame drawn.
    int DrawCalls() const { return drawn_.drawCalls; }
    // The draw calls that were drawn here rather than by SDL.
    int Rasterised() const { return drawn_.rasterised; }
    int Quads() const { return drawn_.quads; }
    // Runs drawn with another texture than the run of a texture before them (the first included).
    int TextureSwitches() const { return drawn_.textureSwitches; }

    void DrawSprite(const Sprite* sprite, const Rect2& rect, const Affine2& toScreen, Color color,
                    const Rect2& uv, bool flipX, bool flipY) override;
    void DrawText(std::string_view text, const TextStyle& style, Color color, const Rect2& box,
                  const Affine2& toScreen, float rasterScale, std::shared_ptr<void>& cache) override;

    // A texture of `view.size` pixels over `rect` of the local frame.
    void DrawTexture(SDL_Texture* texture, const RasterView& view, const Rect2& rect, const Affine2& toScreen,
                     Color color, const Rect2& uv, bool flipX, bool flipY);

  private:
    // One run of a frame: quads of one texture, or (no texture) filled rectangles in the colour of
    // their corners.
    struct Run {
        SDL_Texture* texture = nullptr;
        SDL_FPoint textureSize{};
        size_t end = 0;  // its quads' corners end here in the frame's
        bool operator==(const Run& o) const {
            return texture == o.texture && textureSize.x == o.textureSize.x &&
                   textureSize.y == o.textureSize.y && end == o.end;
        }
    };
    // What a frame draws, and everything else that decides its pixels.
    struct Frame {
        std::vector<Run> runs;
        std::vector<SDL_Vertex> vertices;  // four corners a quad, their texture coordinates in its picture
        std::vector<SDL_Rect> areas;       // a quad's picture in the texture (none: all of it)
        SDL_Color background{};
        const void* pixels = nullptr;
        int width = 0, height = 0;
        bool batching = true;
        uint64_t context = 0;        // none (0) for a frame not known
        uint64_t textureWrites = 0;  // the context's count when the frame ended
        bool SameAs(const Frame& o) const;
    };
    struct Figures {
        int drawCalls = 0, rasterised = 0, quads = 0, textureSwitches = 0;
    };

    // Ends the run being gathered.
    void Flush();
    // Draws the runs gathered and not yet drawn, over the background, and then the quads taken
    // for the target; the run being gathered too when its texture is `leaving` (about to go).
    // From here on this frame is drawn whatever comes of it.
    void DrawGathered(const SDL_Texture* leaving = nullptr);
    void DrawRun(const Run& run, size_t begin);
    // Takes the run for drawing into the target's pixels; false when SDL has to draw it.
    bool Rasterise(const Run& run, size_t begin);
    // Draws the quads taken so far, after what SDL holds queued.
    void Settle();

    Fonts& fonts_;
    SpriteRasters& rasters_;
    std::shared_ptr<RenderContext> ctx_;
    float screenWidth_ = 0, screenHeight_ = 0;
    bool mayWait_ = true;
    bool batching_ = true;
    soft::Pixels target_;  // no pixels: SDL draws
    std::vector<soft::Quad> softQuads_;  // taken for the target, not yet drawn
    std::vector<soft::Pixels> softPictures_;
    soft::BandDrawer bands_;
    // The frame being gathered (kept from frame to frame for its room) and the one last shown.
    Frame frame_, shown_;
    // The run being gathered: quads of one texture from `runStart_` of the frame's corners on, or
    // (fillRun_) filled rectangles.
    SDL_Texture* batchTexture_ = nullptr;
    bool fillRun_ = false;
    size_t runStart_ = 0;
    SDL_FPoint batchTextureSize_{};
    size_t drawnRuns_ = 0;  // the frame's runs drawn so far
    bool cleared_ = false;  // the background is drawn: the frame is being drawn
    std::vector<SDL_Vertex> sdlVertices_;  // a run as SDL takes it, in the texture's coordinates
    SDL_Texture* lastTexture_ = nullptr;
    std::vector<int> indices_;          // two triangles for every quad
    std::vector<SDL_FRect> fills_;      // a fill run as SDL takes it
    Figures figures_, drawn_;           // the frame's, and the last drawn frame's
};

}  // namespace engine
