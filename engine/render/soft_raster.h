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

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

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

// Rows of a target, [begin, end).
struct Rows {
    int begin = 0, end = INT_MAX;
};
// The rows that a quad's pixels may lie in, cut to the target.
Rows RowsOf(const Pixels& target, const SDL_Vertex corners[4]);

// Draws a quad of `picture` (the colour of corner 0 tints it) into `target`, cut to its edges and
// to `rows`. A row's pixels depend on that row alone: a quad drawn in bands of rows is the same
// as one drawn whole.
void DrawQuad(const Pixels& target, const Pixels& picture, const SDL_Vertex corners[4], Rows rows = {});
// Fills a quad with the colour of corner 0, blended as a white picture tinted by it would be.
void FillQuad(const Pixels& target, const SDL_Vertex corners[4], Rows rows = {});

// Threads that help the main thread with pictures (making sprites' rasters, drawing bands): one
// fewer than the processors, at least one and at most four.
int HelperThreads();

// One quad of a list: a picture's (an index into the list's pictures) or, with none, a fill.
struct Quad {
    SDL_Vertex corners[4];
    int picture = -1;
};

// Draws lists of quads in their order on several threads. The target is cut into bands of rows;
// each thread takes a band at a time and draws in it every quad that reaches it, in the list's
// order, so that every pixel sees the same quads in the same order as drawn one after the other
// on one thread: the same pixels. The calling thread takes bands too, so a list is drawn even
// while the workers wait for a processor on a loaded machine.
class BandDrawer {
  public:
    // `workers` threads besides the caller's, started with the first list worth sharing; by
    // default as many as make sprites' pictures (one fewer than the processors, at most four).
    explicit BandDrawer(int workers = HelperThreads());
    ~BandDrawer();
    BandDrawer(const BandDrawer&) = delete;
    BandDrawer& operator=(const BandDrawer&) = delete;

    void Draw(const Pixels& target, const std::vector<Quad>& quads, const std::vector<Pixels>& pictures);

  private:
    void DrawBand(int band);
    // Draws bands until none is left to take; `lock` (of mutex_) is held on entry and on return.
    void DrawBandsLeft(std::unique_lock<std::mutex>& lock);
    void Work();

    const int workers_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    // The list being drawn: set by Draw while no worker is in a band.
    const Pixels* target_ = nullptr;
    const std::vector<Quad>* quads_ = nullptr;
    const std::vector<Pixels>* pictures_ = nullptr;
    int bandRows_ = 0, bands_ = 0;
    std::vector<std::vector<int>> inBand_;  // the quads that reach each band, in order
    uint64_t generation_ = 0;               // lists started
    int nextBand_ = 0, bandsDone_ = 0, busy_ = 0;
    bool stopping_ = false;
};

}  // namespace engine::soft
