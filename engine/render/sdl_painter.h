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

#include <memory>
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

    // Starts a frame. With `mayWait` false a sprite whose raster for a new size is still being
    // made is drawn from another of its rasters meanwhile. Without `batching` every quad is its
    // own call, a textured quad (the reference that batching must match pixel for pixel).
    // `pixels` is the surface that a software context draws into (null: SDL draws everything).
    void Begin(std::shared_ptr<RenderContext> ctx, SDL_Surface* pixels, int screenWidth, int screenHeight,
               bool mayWait, bool batching);
    // Sends the quads batched so far to SDL.
    void Flush();
    // Ends the frame: flushes and lets go of the context.
    void End() {
        Flush();
        Settle();
        ctx_.reset();
    }
    int DrawCalls() const { return drawCalls_; }
    // The draw calls that were drawn here rather than by SDL.
    int Rasterised() const { return rasterised_; }
    int Quads() const { return quads_; }
    // Runs drawn with another texture than the run of a texture before them (the first included).
    int TextureSwitches() const { return textureSwitches_; }

    void DrawSprite(const Sprite* sprite, const Rect2& rect, const Affine2& toScreen, Color color,
                    const Rect2& uv, bool flipX, bool flipY) override;
    void DrawText(std::string_view text, const TextStyle& style, Color color, const Rect2& box,
                  const Affine2& toScreen, float rasterScale, std::shared_ptr<void>& cache) override;

    // A texture of `view.size` pixels over `rect` of the local frame.
    void DrawTexture(SDL_Texture* texture, const RasterView& view, const Rect2& rect, const Affine2& toScreen,
                     Color color, const Rect2& uv, bool flipX, bool flipY);

  private:
    // Takes the run for drawing into the target's pixels; false when SDL has to draw it.
    bool Rasterise();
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
    // The run: quads of one texture, or (fillRun_) filled rectangles in the colour of their corners.
    SDL_Texture* batchTexture_ = nullptr;
    bool fillRun_ = false;
    // Four corners a quad, their texture coordinates in the quad's picture (0..1 of its area);
    // kept from frame to frame.
    std::vector<SDL_Vertex> vertices_;
    std::vector<SDL_Rect> areas_;  // a quad's picture in the texture (none: all of it)
    SDL_FPoint batchTextureSize_{};
    std::vector<SDL_Vertex> sdlVertices_;  // the run as SDL takes it, in the texture's coordinates
    SDL_Texture* lastTexture_ = nullptr;
    std::vector<int> indices_;          // two triangles for every quad
    std::vector<SDL_FRect> fills_;      // a fill run as SDL takes it
    int drawCalls_ = 0, rasterised_ = 0, quads_ = 0, textureSwitches_ = 0;
};

}  // namespace engine
