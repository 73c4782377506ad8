/*
 * Gives code direct access to a sprite's pixels in main memory. ReadPixels decodes the file
 * through SDL_image, converts the result to one fixed 32-bit layout and stores it bottom row
 * first. ColorAt then unpacks single pixels from that layout.
 */
#include <SDL_image.h>

#include "engine/render/render_context.h"
#include "engine/render/sprite.h"

namespace engine {

// Maps each 8-bit channel to 0..1. The pixel 0x80FF0000 gives red 1, green 0, blue 0 and alpha
// 128/255, about 0.5.
Color SpritePixels::ColorAt(int x, int y) const {
    uint32_t p = At(x, y);
    auto ch = [&](int shift) { return static_cast<float>((p >> shift) & 0xFF) / 255.0f; };
    return {ch(16), ch(8), ch(0), ch(24)};
}

bool Sprite::ReadPixels(SpritePixels& out, std::string* error) const {
    // Cleared first, so a failed read leaves an empty picture rather than the caller's old one.
    out = {};
    if (File().empty()) {
        out.width = out.height = 1;
        out.argb = {0xFFFFFFFFu};
        return true;
    }
    SurfacePtr loaded;
    if (IsVector()) {
        if (SDL_RWops* rw = SDL_RWFromFile(File().c_str(), "rb")) {
            loaded.reset(IMG_LoadSizedSVG_RW(rw, PixelWidth(), PixelHeight()));
            // IMG_LoadSizedSVG_RW leaves the stream open, so it is closed here.
            SDL_RWclose(rw);
        }
    } else {
        loaded.reset(IMG_Load(File().c_str()));
    }
    SurfacePtr argb(loaded ? SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0) : nullptr);
    if (!argb) {
        if (error) *error = IMG_GetError();
        return false;
    }
    out.width = argb->w;
    out.height = argb->h;
    out.argb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        // SDL stores the top row first, so the source row is counted from the end: with a height
        // of 3, y = 0 reads row 2. The pitch is in bytes and may include padding, hence the byte
        // pointer and the copy row by row.
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                              static_cast<ptrdiff_t>(argb->h - 1 - y) * argb->pitch);
        std::copy(row, row + out.width, out.argb.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    return true;
}

}  // namespace engine
