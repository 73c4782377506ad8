#pragma once
// Drawing (order 900, the frame's last phase). A frame is: the main camera's background, the
// world's sprite renderers and world texts by sorting order and then hierarchy order, the draw
// layers over them (the UI's canvases, engine/render/draw_layer.h), and the immediate-mode labels
// after everything else.
//
// In a window the renderer draws a frame into the window and shows it when it differs from what
// the window shows: a frame whose every picture, text, colour and place is as in the frame shown
// (nothing moved, faded, changed or came; no window event since) is neither drawn nor shown, so
// that a screen at rest costs the frame's update and its walk alone. Headless it draws
// with SDL's software renderer into an offscreen picture of the device's screen size, so that a
// screenshot shows what a player would see; it draws when a frame is asked for (a screenshot, a
// pixel read, RenderFrame) rather than every frame, since nobody looks in between.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/render/labels.h"
#include "engine/render/painter.h"

struct SDL_Surface;

namespace engine {

class Component;
class DrawLayer;
class Fonts;
class GameWindow;
class SceneObject;
class SdlPainter;
class SpriteRasters;
struct RenderContext;

// How the world maps to the screen this frame.
struct WorldView {
    bool valid = false;         // false without a main camera: the world is not drawn
    Affine2 worldToScreen;      // world units to screen pixels (y up)
    float pixelsPerUnit = 100;  // the map's scale
    Color background = Color::Black();
};
// The view of the main camera for the current screen size.
WorldView MainWorldView();

// Writes a screenshot of the engine's current frame (a relative file below the data folder) and
// logs where it went, or why it could not be written.
bool WriteScreenshot(Runtime& runtime, const std::filesystem::path& file);

// One entry of the world's drawing order.
struct WorldDrawItem {
    int32_t sortingOrder = 0;
    bool isText = false;
    Component* component = nullptr;  // a SpriteRenderer, or a WorldText when isText
};

// What the renderer did: in the last frame it drew, and over the run.
struct DrawCounts {
    int drawCalls = 0;  // draw calls of the last frame: runs of quads or fills
    int rasterised = 0; // of those, the ones drawn by the engine itself, not by SDL
    int quads = 0;      // pictures and text blocks of the last frame
    int textureSwitches = 0;    // runs of the last frame in another texture than the run before
    int64_t frame = -1;         // the frame it drew (the clock's frame count), -1 before any
    // The last frame that a window did not draw, its picture being the one shown (-1 before any),
    // and how many it did not draw so far.
    int64_t skippedFrame = -1;
    int64_t skippedFrames = 0;
    int64_t rasterUploads = 0;  // sprite rasters made into textures so far
    int64_t rasterWaits = 0;    // rasters that a frame had to make or wait for, so far
};

class Renderer final : public EngineSystem {
  public:
    explicit Renderer(Runtime& runtime);
    ~Renderer() override;

    // The current run's renderer (null when it has none).
    static Renderer* Current();

    // Draws into this window from now on, with vertical sync where available, and takes it over:
    // the window goes with the renderer. The device's screen becomes the window's drawable area.
    // On failure the window is closed and drawing stays offscreen.
    bool AttachWindow(std::unique_ptr<GameWindow> window, std::string* error = nullptr);
    bool HasWindow() const { return window_ != nullptr; }
    GameWindow* Window() const { return window_.get(); }
    // Whether the window's renderer waits for vertical sync.
    bool HasVsync() const { return vsync_; }

    // Draws the current state into the frame (without showing it).
    void RenderFrame();
    // A pixel of the current frame at a screen point (origin bottom-left); the frame is drawn
    // first when this frame has not been drawn yet. Transparent black outside the screen.
    Color PixelAt(int x, int y);
    // Writes the current frame as a PNG.
    bool SaveScreenshot(const std::filesystem::path& file, std::string* error = nullptr);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The world's drawables in drawing order (active and enabled ones that show something), in a
    // list that the next call reuses.
    const std::vector<WorldDrawItem>& WorldDrawOrder();

    // Rasterises, on worker threads, the sprites that the objects of this tree show or may show
    // (every sprite in their components' fields: a renderer's sprite, an animation's frames), at
    // the width the main camera shows them on the object's sprite renderer; the frames drawn
    // meanwhile make them into textures, so that the first frame that shows them waits for
    // nothing. A tree of definitions (a loaded template) counts as placed at the scene's root.
    // Nothing happens while nothing is drawn: a headless run keeps no pictures until it draws.
    void PrepareSprites(const SceneObject& root);
    // Until the rasters asked for so far are made (for tests and figures).
    void WaitForPreparedSprites();
    // True while a raster asked for is being made, or, if this renderer drew the last frame, is
    // made but not yet a texture: the next frame drawn would have work of it.
    bool SpritesPending() const;

    // With false, every picture goes to SDL in its own call as a textured quad, pictures of one
    // colour too (the reference for batched drawing).
    void SetBatching(bool batching) { batching_ = batching; }
    // With false, rasters made from now on get a texture of their own rather than a place on an
    // atlas page (the reference for pages).
    void SetAtlas(bool atlas);
    DrawCounts Counts() const;

    Fonts& GetFonts() { return *fonts_; }

    void Draw() override;

  private:
    // What drawing makes of a component, by its type: found with casts once per type rather than
    // for every component every frame (most are none of these, and a cast that fails walks the
    // type's whole hierarchy).
    enum DrawKind : uint8_t { kNothing = 0, kSprite = 1, kText = 2, kLabels = 4 };
    uint8_t DrawKindOf(const Component& c);

    // Draws the current state into the frame; with `unlessShown`, not when that is what the
    // window shows already. True when it drew.
    bool DrawFrame(bool unlessShown);
    void ReleaseFreedPictures();
    bool EnsureTarget();
    void ReleaseTarget();

    Runtime& runtime_;
    std::unique_ptr<Fonts> fonts_;
    std::unique_ptr<SpriteRasters> rasters_;  // before the context: textures go first
    std::shared_ptr<RenderContext> ctx_;
    std::unique_ptr<SdlPainter> painter_;
    std::unique_ptr<GameWindow> window_;
    SDL_Surface* offscreen_ = nullptr;
    bool vsync_ = false;
    int width_ = 0, height_ = 0;
    int64_t drawnFrame_ = -1;
    int64_t skippedFrame_ = -1, skippedFrames_ = 0;
    int64_t releasedAtUploads_ = 0;
    bool batching_ = true;
    std::vector<DrawLayer*> layers_;  // reused by every frame
    std::vector<WorldDrawItem> drawOrder_, unsorted_;
    std::vector<uint32_t> orderCounts_;
    LabelList labels_;
    std::vector<const Label*> labelOrder_;
    std::vector<std::shared_ptr<void>> labelCaches_;
    // By the type's address, which is unique for a type in one program: every type is cast once.
    std::unordered_map<const std::type_info*, uint8_t> kinds_;
};

}  // namespace engine
