// The stress scene: N sprites (a 64 x 64 circle drawn at half scale), each eased out-quad between
// random points over 0.5-1.5 s and turning, on 21 sorting layers, at a fixed step of 1/60 s. It
// prints the mean and percentiles of the frame time for each N, first of a bare SDL loop that
// moves and draws the same sprites with one SDL call each, then of the engine (tweens, the world's
// draw walk, the renderer), and the engine's mean over the bare one.
//
//   stress_scene [--window | --headless] [--sprites N,N,...] [--frames F] [--size WxH]
//
// In a window (the default when DISPLAY is set) both draw into a window without vertical sync;
// headless both draw with SDL's software renderer into an offscreen picture. The machine may be
// shared: compare the ratios of one run, not absolute times.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/window.h"
#include "engine/testing/testing.h"
#include "engine/tween/tween.h"
#include "support/frame_stats.h"

namespace {

constexpr int kLayers = 21;
constexpr float kPixelsPerUnit = 100;  // the camera shows 100 pixels to a world unit
constexpr double kStep = 1.0 / 60.0;
const char* const kCircle = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)"
                            R"(<circle cx="32" cy="32" r="30" fill="#e07030" stroke="#302020" stroke-width="4"/>)"
                            R"(<rect x="28" y="4" width="8" height="20" fill="#f0f0f0"/></svg>)";

struct Options {
    bool window = false;
    std::vector<int> counts{500, 2000, 10000};
    int frames = 600;
    int width = 540, height = 960;
};

// Where sprites go and how long they take: the same random choices for both loops.
struct Motion {
    std::mt19937 rng;
    float halfWidth, halfHeight;  // world units
    Motion(int width, int height, unsigned seed)
        : rng(seed),
          halfWidth(static_cast<float>(width) / (2 * kPixelsPerUnit)),
          halfHeight(static_cast<float>(height) / (2 * kPixelsPerUnit)) {}
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    engine::Vec3 Point() { return {Uniform(-halfWidth, halfWidth), Uniform(-halfHeight, halfHeight), 0}; }
    float Duration() { return Uniform(0.5f, 1.5f); }
    float Spin() { return Uniform(-360.0f, 360.0f); }  // degrees a second
    int Layer() { return std::uniform_int_distribution<int>(0, kLayers - 1)(rng); }
};

// ---- the bare loop ---------------------------------------------------------------------------

struct BareSprite {
    engine::Vec3 from, to;
    float elapsed = 0, duration = 1;
    float angle = 0, spin = 0;
    int layer = 0;
};

double RunBare(const Options& o, int count) {
    SDL_Window* window = nullptr;
    SDL_Surface* target = nullptr;
    SDL_Renderer* r = nullptr;
    if (o.window) {
        window = SDL_CreateWindow("stress (bare SDL)", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                  o.height, 0);
        r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    } else {
        target = SDL_CreateRGBSurfaceWithFormat(0, o.width, o.height, 32, SDL_PIXELFORMAT_ARGB8888);
        r = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    }
    if (!r) {
        std::fprintf(stderr, "stress_scene: no SDL renderer: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    // The picture at the size it is drawn, as the engine rasterises it.
    SDL_RWops* rw = SDL_RWFromConstMem(kCircle, static_cast<int>(std::strlen(kCircle)));
    SDL_Surface* pixels = IMG_LoadSizedSVG_RW(rw, 32, 32);
    SDL_RWclose(rw);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(r, pixels);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(pixels);

    Motion motion(o.width, o.height, 11);
    std::vector<BareSprite> sprites(static_cast<size_t>(count));
    for (BareSprite& s : sprites) {
        s.layer = motion.Layer();
        s.from = motion.Point();
        s.to = motion.Point();
        s.duration = motion.Duration();
        s.spin = motion.Spin();
    }
    // Drawn by layer, then in the order they were made.
    std::vector<size_t> order(sprites.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sprites[a].layer < sprites[b].layer; });

    std::vector<double> ms, cpu;
    const int warmUp = 30;
    for (int frame = 0; frame < warmUp + o.frames; ++frame) {
        double start = bench::NowSeconds(), startCpu = bench::ThreadSeconds();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        for (BareSprite& s : sprites) {
            s.elapsed += static_cast<float>(kStep);
            if (s.elapsed >= s.duration) {
                s.from = s.to;
                s.to = motion.Point();
                s.elapsed = 0;
                s.duration = motion.Duration();
            }
            s.angle += s.spin * static_cast<float>(kStep);
        }
        SDL_SetRenderDrawColor(r, 30, 30, 40, 255);
        SDL_RenderClear(r);
        for (size_t i : order) {
            const BareSprite& s = sprites[i];
            float p = s.elapsed / s.duration;
            float eased = -p * (p - 2);  // out-quad
            float x = s.from.x + (s.to.x - s.from.x) * eased, y = s.from.y + (s.to.y - s.from.y) * eased;
            SDL_FRect dst{static_cast<float>(o.width) * 0.5f + x * kPixelsPerUnit - 16,
                          static_cast<float>(o.height) * 0.5f - y * kPixelsPerUnit - 16, 32, 32};
            SDL_RenderCopyExF(r, texture, nullptr, &dst, -s.angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(r);
        if (window) SDL_RenderPresent(r);
        if (frame >= warmUp) {
            ms.push_back((bench::NowSeconds() - start) * 1000);
            cpu.push_back((bench::ThreadSeconds() - startCpu) * 1000);
        }
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(r);
    if (window) SDL_DestroyWindow(window);
    if (target) SDL_FreeSurface(target);
    bench::FrameStats stats = bench::FrameStats::Of(ms);
    std::printf("  bare SDL  %6d sprites  %s  (main thread %.3f)\n", count, stats.Line().c_str(),
                bench::FrameStats::Of(cpu).mean);
    return stats.mean;
}

// ---- the engine ------------------------------------------------------------------------------

void MoveOn(engine::Transform& t, Motion& motion) {
    engine::TweenPosition(t, motion.Point(), motion.Duration())
        .SetEase(engine::Ease::OutQuad)
        .OnComplete([&t, &motion] { MoveOn(t, motion); });
}

double RunEngine(const Options& o, int count) {
    engine::testing::TempDir content;
    content.Write("sprites/circle.svg", kCircle);
    engine::testing::HarnessOptions ho;
    ho.contentDirs = {content.Path()};
    ho.openStore = false;
    ho.screenWidth = o.width;
    ho.screenHeight = o.height;
    ho.fixedStep = kStep;
    engine::testing::Harness h(ho);
    engine::Renderer* renderer = engine::Renderer::Current();
    if (o.window) {
        std::string why;
        auto window = engine::GameWindow::Open(o.width, o.height, why);
        if (!window || !renderer->AttachWindow(std::move(window), &why)) {
            std::fprintf(stderr, "stress_scene: no window: %s\n", why.c_str());
            std::exit(1);
        }
    }
    engine::SceneObject* camera = engine::SceneObject::Create("Camera");
    camera->GetTransform().SetPosition({0, 0, -10});
    auto& cam = camera->AddComponent<engine::Camera>();
    cam.orthographicSize = static_cast<float>(o.height) / (2 * kPixelsPerUnit);
    cam.background = {30 / 255.0f, 30 / 255.0f, 40 / 255.0f, 1};

    auto circle = h.GetEngine().GetResources().Load<engine::Sprite>("sprites/circle.svg");
    Motion motion(o.width, o.height, 11);
    for (int i = 0; i < count; ++i) {
        engine::SceneObject* s = engine::SceneObject::Create("s");
        auto& sr = s->AddComponent<engine::SpriteRenderer>();
        sr.sprite = circle;
        sr.sortingOrder = motion.Layer();
        engine::Transform& t = s->GetTransform();
        t.SetPosition(motion.Point());
        t.SetLocalScale({0.5f, 0.5f, 1});
        MoveOn(t, motion);
        float spin = motion.Spin();
        engine::TweenRotation(t, {0, 0, spin > 0 ? 360.0f : -360.0f}, 360.0f / std::fabs(spin),
                              engine::RotateMode::Euler)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1);
    }
    std::vector<double> ms, cpu;
    const int warmUp = 30;
    for (int frame = 0; frame < warmUp + o.frames; ++frame) {
        double start = bench::NowSeconds(), startCpu = bench::ThreadSeconds();
        if (engine::GameWindow* w = renderer->Window()) w->HandleEvents(h.GetEngine());
        h.GetEngine().RunFrame();  // in a window the frame is drawn and shown here
        if (!o.window) renderer->RenderFrame();
        if (frame >= warmUp) {
            ms.push_back((bench::NowSeconds() - start) * 1000);
            cpu.push_back((bench::ThreadSeconds() - startCpu) * 1000);
        }
    }
    bench::FrameStats stats = bench::FrameStats::Of(ms);
    std::printf("  engine    %6d sprites  %s  (main thread %.3f)\n", count, stats.Line().c_str(),
                bench::FrameStats::Of(cpu).mean);
    return stats.mean;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    const char* display = std::getenv("DISPLAY");
    o.window = display && *display;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--window") {
            o.window = true;
        } else if (a == "--headless") {
            o.window = false;
        } else if (a == "--sprites" || a == "--stress") {
            const char* v = next();
            if (!v) return false;
            o.counts.clear();
            for (char* p = const_cast<char*>(v); *p;) {
                long n = std::strtol(p, &p, 10);
                if (n <= 0 || n > 1000000) return false;
                o.counts.push_back(static_cast<int>(n));
                if (*p == ',') ++p;
                else if (*p) return false;
            }
        } else if (a == "--frames") {
            const char* v = next();
            o.frames = v ? std::atoi(v) : 0;
            if (o.frames <= 0) return false;
        } else if (a == "--size") {
            const char* v = next();
            if (!v || std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: stress_scene [--window | --headless] [--sprites N,N,...] [--frames F] [--size WxH]\n");
        return 2;
    }
    // Both loops draw as fast as they can: a frame waits for nothing but its own drawing.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (o.window && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "stress_scene: no video: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("stress scene, %s %dx%d, %d frames at 1/60 s per run\n", o.window ? "window" : "headless", o.width,
                o.height, o.frames);
    for (int count : o.counts) {
        double bare = RunBare(o, count);
        double engineMs = RunEngine(o, count);
        std::printf("  %6d sprites: engine / bare = %.2f\n", count, bare > 0 ? engineMs / bare : 0.0);
    }
    return 0;
}
