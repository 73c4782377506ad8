#pragma once
// Sprites (SVG or PNG pictures) and the component that shows one in the world.
//
// A sprite's size in world units is its size in pixels divided by its pixels per unit (100
// unless an optional "<file>.meta.json" says {"pixelsPerUnit": n, "pivot": [x, y]}). The pivot
// (0..1 of the picture, default the centre) is the point that sits at the object's position.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// A picture's pixels, rows from the bottom (y up), as 0xAARRGGBB.
struct SpritePixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint32_t At(int x, int y) const {
        return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    uint8_t AlphaAt(int x, int y) const { return static_cast<uint8_t>(At(x, y) >> 24); }
    Color ColorAt(int x, int y) const;
};

class Sprite : public Asset {
  public:
    int PixelWidth() const { return pixelWidth_; }
    int PixelHeight() const { return pixelHeight_; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }
    Vec2 Pivot() const { return pivot_; }
    // Width and height in world units at scale 1.
    Vec2 Size() const { return {pixelWidth_ / pixelsPerUnit_, pixelHeight_ / pixelsPerUnit_}; }
    // The picture's centre relative to the pivot, in world units.
    Vec2 CenterOffset() const { return {(0.5f - pivot_.x) * Size().x, (0.5f - pivot_.y) * Size().y}; }
    bool IsVector() const { return vector_; }
    const std::string& File() const { return file_; }  // the file on disk

    // Reads the picture's size (PNG header or SVG width/height/viewBox).
    static std::shared_ptr<Sprite> FromFile(const std::string& file, std::string* error);
    static std::shared_ptr<Sprite> Make(int pixelWidth, int pixelHeight, float pixelsPerUnit = 100,
                                        Vec2 pivot = {0.5f, 0.5f});
    // What a development run shows for a picture that is missing or cannot be read: a checker of
    // magenta and black squares, 100 pixels (one world unit) across, as the size of the picture is
    // not known. It is drawn as any picture is, from an SVG file that it writes once in `folder`
    // (the run's data folder); null when that cannot be written.
    static std::shared_ptr<Sprite> Placeholder(const std::filesystem::path& folder);
    static constexpr int kPlaceholderPixels = 100;
    static constexpr int kPlaceholderSquare = 10;
    bool IsPlaceholder() const { return placeholder_; }

    // Reads the picture's pixels at its own size (an SVG rasterised at its width and height); a
    // sprite without a file is one white pixel. False, with the reason, when the file cannot be read.
    bool ReadPixels(SpritePixels& out, std::string* error = nullptr) const;

    // Drawing data that the renderer attaches once (a rasterised texture).
    mutable std::shared_ptr<void> renderData;

  private:
    int pixelWidth_ = 0, pixelHeight_ = 0;
    float pixelsPerUnit_ = 100;
    Vec2 pivot_{0.5f, 0.5f};
    bool vector_ = false;
    bool placeholder_ = false;
    std::string file_;
};

// Axis-aligned bounds in world units.
struct Bounds {
    Vec3 center;
    Vec3 size;
    Vec3 Min() const { return center - size * 0.5f; }
    Vec3 Max() const { return center + size * 0.5f; }
    bool Contains(Vec2 p) const {
        return p.x >= Min().x && p.x <= Max().x && p.y >= Min().y && p.y <= Max().y;
    }
};

class SpriteRenderer : public Component {
  public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    int32_t sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    int32_t SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int32_t order) { sortingOrder = order; }
    // Bounds of the shown sprite in world units (rotation and scale included); empty without a sprite.
    Bounds WorldBounds() const;
};

}  // namespace engine
