// Figures for drawing: one headless frame of 2,000 sprites and 300 UI elements (270 images and 30
// text labels) through the engine, beside the same pictures drawn with bare SDL calls on the same
// kind of software renderer. The engine's frame should cost at most 1.2 times the bare one; the
// ratio is printed as a counter of the engine's figure.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/renderer.h"
#include "engine/testing/testing.h"

using namespace engine;

namespace {

// Times one fixed scene drawn in two ways, through the engine and with plain SDL calls, and also
// times parts of the engine's frame alone. MakeScene gives the same items to EngineFrame, which
// turns them into JSON objects in a headless world, and to BareFrame, which prepares textures and
// copies them itself. The bare benchmark leaves its mean time in BareFrameSeconds and the engine's
// benchmark divides by it, so the bare one has to run first.
constexpr int kWidth = 1080, kHeight = 1920;
constexpr int kSprites = 2000, kImages = 270, kTexts = 30;
// 1920 / (2 * 5) = 192, the camera's size being half the view's height. The same 192 and 5 are
// written out as literals in EngineFrame's JSON, so the three must change together.
constexpr float kPixelsPerUnit = 192;  // camera size 5 on a 1920 pixel tall screen
const char* const kColours[] = {"#e04040", "#40a0e0", "#f0c020", "#60c060"};

constexpr int kSpritePixels = 48;  // drawn one to one: a quarter of a unit

std::string Svg(const char* fill) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48">)") +
           R"(<circle cx="24" cy="24" r="22" fill=")" + fill +
           R"(" stroke="#202020" stroke-width="3"/></svg>)";
}

// One picture of the frame, with everything both ways of drawing need.
struct Item {
    int sprite = 0;      // which of the four pictures; -1: a plain rectangle; -2: a text label
    // For sprites MakeScene stores world units, which BareFrame::Draw multiplies by
    // kPixelsPerUnit; for UI items these are pixels from the middle of the screen.
    float x = 0, y = 0;  // the centre, screen pixels, y up
    // Set for UI items only. Sprites leave them at 0 and are drawn at kSpritePixels, and the bare
    // version draws a label at the size of its rendered text.
    float w = 0, h = 0;
    float angle = 0;  // degrees, counter-clockwise
    bool flip = false;
    Color color = Color::White();
    int order = 0;
    std::string text;
};

struct Scene {
    // MakeScene fills this in creation order. BareFrame sorts its own copy, while the engine gets
    // the unsorted list with each item's order as its sortingOrder.
    std::vector<Item> sprites;  // in drawing order (sorted by order, stable)
    std::vector<Item> ui;
};

// The fixed seed makes each call return the same scene, so the separate benchmarks draw equal
// work.
Scene MakeScene() {
    std::mt19937 rng(7);
    // The view reaches 540 / 192 = 2.8125 units sideways and 5 up and down. A sprite turned by 30
    // degrees reaches about 0.17 from its centre, so even at 2.6 or 4.8 it stays wholly on screen.
    std::uniform_real_distribution<float> ux(-2.6f, 2.6f), uy(-4.8f, 4.8f), u01(0, 1);
    Scene s;
    for (int i = 0; i < kSprites; ++i) {
        Item it;
        it.sprite = i % 4;
        it.x = ux(rng);
        it.y = uy(rng);
        // The cast drops the fraction: 0.37 becomes order 3. Many sprites share an order, so how
        // ties are drawn matters.
        it.order = static_cast<int>(u01(rng) * 10);
        // Turned and flipped sprites never coincide: 200 of each, so 400 of the 2,000 take the
        // slower branch in BareFrame::Copy.
        if (i % 10 == 3) it.angle = 30;
        if (i % 10 == 5) it.flip = true;
        if (i % 3 == 0) it.color = {1, 1, 1, 0.8f};
        s.sprites.push_back(it);
    }
    for (int i = 0; i < kImages + kTexts; ++i) {
        Item it;
        // Ten columns 100 pixels apart and thirty rows 60 apart, centres from (-450, -900) to
        // (450, 840). At 90 by 50 the elements stay 10 pixels clear of each other.
        it.x = static_cast<float>((i % 10) * 100 - 450);
        it.y = static_cast<float>((i / 10) * 60 - 900);
        it.w = 90;
        it.h = 50;
        // The last column holds the labels, one in ten of 300, which is where kTexts = 30 comes
        // from. Changing the counts means changing this test too.
        if (i % 10 == 9) {
            it.sprite = -2;
            it.text = "Level " + std::to_string(i);
            it.color = Color::Black();
        } else {
            it.sprite = i % 3 == 0 ? -1 : i % 4;
            it.color = i % 2 ? Color{1, 1, 1, 1} : Color{0.9f, 0.8f, 0.7f, 0.9f};
        }
        s.ui.push_back(it);
    }
    return s;
}

// The engine's version of the scene: sprite renderers in the world, images and labels on a canvas.
struct EngineFrame {
    // Declared before the harness so that it is destroyed after it: members go in reverse order,
    // and the harness has this folder as its content directory.
    testing::TempDir content;
    std::unique_ptr<testing::Harness> h;

    explicit EngineFrame(const Scene& scene) {
        for (int i = 0; i < 4; ++i) {
            content.Write("sprites/s" + std::to_string(i) + ".svg", Svg(kColours[i]));
            // Drawn one to one at this camera.
            content.Write("sprites/s" + std::to_string(i) + ".svg.meta.json", R"({"pixelsPerUnit": 192})");
        }
        testing::HarnessOptions o;
        o.contentDirs = {content.Path()};
        o.openStore = false;
        h = std::make_unique<testing::Harness>(o);
        h->Spawn(R"({"name": "Camera", "transform": {"position": [0, 0, -10]},
                     "components": [{"type": "Camera", "orthographicSize": 5}]})");
        nlohmann::json world = {{"name", "World"}, {"children", nlohmann::json::array()}};
        for (const Item& it : scene.sprites)
            world["children"].push_back(
                {{"name", "s"},
                 {"transform", {{"position", {it.x, it.y, 0}}, {"rotation", {0, 0, it.angle}}}},
                 {"components",
                  {{{"type", "SpriteRenderer"},
                    {"sprite", "sprites/s" + std::to_string(it.sprite) + ".svg"},
                    {"sortingOrder", it.order},
                    {"flipX", it.flip},
                    {"color", {it.color.r, it.color.g, it.color.b, it.color.a}}}}}});
        h->Spawn(world.dump());
        nlohmann::json canvas = {{"name", "Canvas"},
                                 {"components", {{{"type", "Canvas"}}}},
                                 {"children", nlohmann::json::array()}};
        for (const Item& it : scene.ui) {
            nlohmann::json rect = {
                {"type", "UIRect"}, {"anchoredPosition", {it.x, it.y}}, {"size", {it.w, it.h}}};
            nlohmann::json colour = {it.color.r, it.color.g, it.color.b, it.color.a};
            // A plain rectangle is a UIImage without a sprite. The label's size 24 matches the
            // size BareFrame opens its font with.
            nlohmann::json graphic;
            if (it.sprite == -2)
                graphic = {{"type", "UIText"},
                           {"text", it.text},
                           {"fontSize", 24},
                           {"color", colour},
                           {"alignment", "MiddleCenter"},
                           {"wrap", false}};
            else if (it.sprite == -1)
                graphic = {{"type", "UIImage"}, {"color", colour}};
            else
                graphic = {{"type", "UIImage"},
                           {"sprite", "sprites/s" + std::to_string(it.sprite) + ".svg"},
                           {"color", colour}};
            canvas["children"].push_back({{"name", "e"}, {"components", {rect, graphic}}});
        }
        h->Spawn(canvas.dump());
        // BM_EngineFrame never steps again, so what it redraws is the world as this one step
        // leaves it.
        h->Step();
        Renderer::Current()->RenderFrame();  // rasterise everything once
    }
};

// The bare version: the same textures and rectangles, straight SDL calls.
struct BareFrame {
    SDL_Surface* target = nullptr;
    SDL_Renderer* r = nullptr;
    SDL_Texture* pictures[4] = {};
    // One white pixel, stretched to the item's size and tinted by its colour, so plain rectangles
    // go through the same Copy as pictures.
    SDL_Texture* white = nullptr;
    // Runs parallel to textSizes, one entry per label in the order of scene.ui; Draw counts
    // through both in that same order.
    std::vector<SDL_Texture*> texts;
    std::vector<SDL_Point> textSizes;
    Scene scene;
    TTF_Font* font = nullptr;

    explicit BareFrame(Scene s) : scene(std::move(s)) {
        // SDL takes the scale quality from this hint when a texture is created, so it has to be
        // set before the first one.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        r = SDL_CreateSoftwareRenderer(target);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        for (int i = 0; i < 4; ++i) {
            std::string svg = Svg(kColours[i]);
            // The stream reads svg's own bytes without copying them, so the string must outlive
            // the load. The loader leaves the stream open, hence the close below.
            SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
            SDL_Surface* p = IMG_LoadSizedSVG_RW(rw, kSpritePixels, kSpritePixels);
            SDL_RWclose(rw);
            pictures[i] = SDL_CreateTextureFromSurface(r, p);
            SDL_SetTextureBlendMode(pictures[i], SDL_BLENDMODE_BLEND);
            SDL_FreeSurface(p);
        }
        SDL_Surface* w = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(w, nullptr, 0xFFFFFFFFu);
        white = SDL_CreateTextureFromSurface(r, w);
        SDL_SetTextureBlendMode(white, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(w);
        TTF_Init();
        font = TTF_OpenFont(Fonts::FindSystemFont().string().c_str(), 24);
        for (const Item& it : scene.ui) {
            if (it.sprite != -2) continue;
            // Rendered in white because Copy multiplies by the item's colour: black on white gives
            // black, whereas a label rendered black could not be tinted.
            SDL_Surface* t = TTF_RenderUTF8_Blended(font, it.text.c_str(), {255, 255, 255, 255});
            texts.push_back(SDL_CreateTextureFromSurface(r, t));
            SDL_SetTextureBlendMode(texts.back(), SDL_BLENDMODE_BLEND);
            textSizes.push_back({t->w, t->h});
            SDL_FreeSurface(t);
        }
        // Stable, so that sprites of equal order keep their creation order.
        std::stable_sort(scene.sprites.begin(), scene.sprites.end(),
                         [](const Item& a, const Item& b) { return a.order < b.order; });
    }
    // Destroying the renderer also frees its textures, so none is destroyed by hand. The surface
    // goes after the renderer that draws into it, and the font closes before TTF_Quit.
    ~BareFrame() {
        TTF_CloseFont(font);
        TTF_Quit();
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(target);
    }
    static void Copy(SDL_Renderer* r, SDL_Texture* t, const Item& it, float x, float y, float w, float h) {
        // Colour and alpha stay set on a texture, and many items share one, so both are set again
        // before each copy.
        SDL_SetTextureColorMod(t, it.color.R8(), it.color.G8(), it.color.B8());
        SDL_SetTextureAlphaMod(t, it.color.A8());
        // Turns a centre with y up into SDL's top left corner with y down. A sprite at y = 1 unit
        // arrives as 960 + 192 = 1152, and its top edge is 1920 - 1152 - 24 = 744. SDL also turns
        // clockwise, hence the negated angle below.
        SDL_FRect dst{x - w / 2, kHeight - y - h / 2, w, h};
        if (it.angle == 0 && !it.flip)
            SDL_RenderCopyF(r, t, nullptr, &dst);
        else
            SDL_RenderCopyExF(r, t, nullptr, &dst, -it.angle, nullptr,
                              it.flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
    void Draw() {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const Item& it : scene.sprites)
            Copy(r, pictures[it.sprite], it, kWidth / 2 + it.x * kPixelsPerUnit,
                 kHeight / 2 + it.y * kPixelsPerUnit, kSpritePixels, kSpritePixels);
        // Moves on at labels only, so it indexes texts and textSizes, not scene.ui.
        size_t text = 0;
        for (const Item& it : scene.ui) {
            float cx = kWidth / 2 + it.x, cy = kHeight / 2 + it.y;
            if (it.sprite == -2) {
                SDL_Point s = textSizes[text];
                Copy(r, texts[text++], it, cx, cy, static_cast<float>(s.x), static_cast<float>(s.y));
            } else {
                Copy(r, it.sprite == -1 ? white : pictures[it.sprite], it, cx, cy, it.w, it.h);
            }
        }
        // SDL may queue draw calls; flushing makes the pixels get written inside the timed
        // iteration.
        SDL_RenderFlush(r);
    }
};

// Seconds per bare frame, measured first, so that the engine's figure can say how it compares.
double& BareFrameSeconds() {
    // Stays 0 when the bare benchmark has not run, for instance when filtered out; BM_EngineFrame
    // then leaves out its ratio.
    static double seconds = 0;
    return seconds;
}

// Takes its own mean because the library's result can't be read from inside the benchmark. The
// iteration count is read after the loop, and with no iterations the result is 0 instead of a
// division by zero.
template <class F>
double SecondsPerIteration(benchmark::State& state, F&& body) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}

void BM_BareSdlFrame(benchmark::State& state) {
    BareFrame bare(MakeScene());
    // The library may call this several times with growing iteration counts; each call overwrites
    // the figure, so the last run's mean remains.
    BareFrameSeconds() = SecondsPerIteration(state, [&] { bare.Draw(); });
}

void BM_EngineFrame(benchmark::State& state) {
    EngineFrame frame(MakeScene());
    // Fetched after the frame is built, since its constructor creates the harness.
    Renderer* renderer = Renderer::Current();
    double seconds = SecondsPerIteration(state, [&] { renderer->RenderFrame(); });
    if (BareFrameSeconds() > 0) state.counters["times_bare"] = seconds / BareFrameSeconds();
}

// What the engine adds before any pixel is touched: walking the world, sorting by sorting order.
void BM_EngineWorldDrawOrder(benchmark::State& state) {
    EngineFrame frame(MakeScene());
    Renderer* renderer = Renderer::Current();
    // DoNotOptimize keeps the compiler from dropping a call whose result nobody uses.
    for (auto _ : state) benchmark::DoNotOptimize(renderer->WorldDrawOrder());
}

// A frame's updates without drawing (what a headless run does every frame): canvas layout and
// the UI's pointer handling over the same world.
void BM_EngineStepWithoutDrawing(benchmark::State& state) {
    EngineFrame frame(MakeScene());
    for (auto _ : state) frame.h->Step();
}

void BM_EngineFrameWithUpdates(benchmark::State& state) {
    EngineFrame frame(MakeScene());
    Renderer* renderer = Renderer::Current();
    for (auto _ : state) {
        frame.h->Step();
        renderer->RenderFrame();
    }
}

}  // namespace

// Benchmarks run in the order registered here by default, so this line must stay above
// BM_EngineFrame for times_bare to appear.
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EngineWorldDrawOrder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineStepWithoutDrawing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrameWithUpdates)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
