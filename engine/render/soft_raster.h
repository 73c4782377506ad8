#pragma once
// Drawing pictures into 32-bit pixels on the processor: the painter's textured quads and fills on
// a software target (the offscreen picture headless, the window's surface with SDL's software
// renderer). SDL's own software triangles cost about 13 ns a pixel (every triangle goes through a
// temporary picture of its own); this blends straight into the target, four pixels at a time
// where the processor has SSE2.
//
// A quad is four corners in order round it (an affine image of a rectangle: a parallelogram),
// in pixels with y down, and the texture coordinates at them (0..1 of the picture, v down). A
// pixel is drawn when its centre (x + 0.5, y + 0.5) lies inside, and shows the texel under that
// centre (nearest sampling): a picture shown upright at its own size on whole pixels is copied
// texel for texel. Colours are tinted by the corners' colour and blended as SDL blends a
// texture (SDL_BLENDMODE_BLEND: tint, premultiply, then over), in the same integer arithmetic.

#include <SDL.h>

#include <cstdint>

namespace engine::soft {

// Pixels that this code reads or writes: ARGB8888, or the same words without alpha (RGB888,
// a window's usual format); pictures in ABGR8888 (bytes R, G, B, A) too.
struct Pixels {
    void* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;           // bytes from one row to the next
    bool redLow = false;     // ABGR8888: red in the low byte
};

// Whether pixels of `format` can be drawn into, or read as a picture.
bool CanDrawInto(Uint32 format);
bool CanRead(Uint32 format);

// Draws a quad of `picture` (the colour of corner 0 tints it) into `target`, cut to its edges.
void DrawQuad(const Pixels& target, const Pixels& picture, const SDL_Vertex corners[4]);
// Fills a quad with the colour of corner 0, blended as a white picture tinted by it would be.
void FillQuad(const Pixels& target, const SDL_Vertex corners[4]);

}  // namespace engine::soft
