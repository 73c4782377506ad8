// The stress scene: N sprites (64 x 64 circles of four colours, drawn at half scale, the sprite's
// number choosing its colour), each eased out-quad between random points over 0.5-1.5 s and
// turning, on 21 sorting layers, at a fixed step of 1/60 s. It
// prints the mean and percentiles of the frame time for each N, of a bare SDL loop that moves and
// draws the same sprites with one SDL call each and of the engine (tweens, the world's draw walk,
// the renderer), and the engine's mean over the bare one.
//
//   stress_scene [--window | --headless] [--sprites N,N,...] [--frames F] [--block B] [--size WxH]
//                [--no-atlas]
//
// --no-atlas gives every picture a texture of its own, as before the engine packed them into
// shared pages.
// In a window (the default when DISPLAY is set) both draw into a window of their own without
// vertical sync, with the renderer that the engine chooses (SDL_RENDER_DRIVER, else SDL's software
// renderer on a machine without a graphics device, else SDL's first); headless both draw with
// SDL's software renderer into an offscreen picture. The
// two loops take turns, B frames each (30 unless set), so that both see the same load of a shared
// machine; "blocks" is the median of the ratios of neighbouring blocks.
// The web build makes it a page, stress_scene.html (arguments from the address:
// ?arg=--sprites&arg=500,2000): the engine draws into the page's canvas with WebGL, a frame per
// animation frame, and prints to the console; there is no bare loop, a page having one canvas.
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
#include "engine/platform/main_loop.h"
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
// Several pictures, so that what joins sprites into few draw calls is their pictures sharing a
// texture (an atlas page) rather than every sprite showing the same one.
const char* const kColours[] = {"#e07030", "#30a0e0", "#70c040", "#c050d0"};
constexpr int kPictures = 4;
std::string Circle(int picture) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)"
                       R"(<circle cx="32" cy="32" r="30" fill=")") +
           kColours[picture] +
           R"(" stroke="#302020" stroke-width="4"/><rect x="28" y="4" width="8" height="20" fill="#f0f0f0"/></svg>)";
}

struct Options {
    bool window = false;
    std::vector<int> counts{500, 2000, 10000};
    int frames = 600;
    int block = 30;
    int width = 540, height = 960;
    bool atlas = true;  // false: every picture a texture of its own, as before atlas pages
#ifdef __EMSCRIPTEN__
    bool bare = false;  // a page has one canvas, the engine's
#else
    bool bare = true;   // the bare SDL loop beside the engine's
#endif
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

// Frame times and the main thread's processor time of one loop, in milliseconds.
struct Times {
    std::vector<double> ms, cpu;
    void Add(double startWall, double startCpu) {
        ms.push_back((bench::NowSeconds() - startWall) * 1000);
        cpu.push_back((bench::ThreadSeconds() - startCpu) * 1000);
    }
    // The mean of the n frames from the at-th on.
    double MeanOf(size_t at, size_t n) const {
        n = std::min(n, ms.size() - std::min(at, ms.size()));
        return n ? std::accumulate(ms.begin() + static_cast<ptrdiff_t>(at), ms.begin() + static_cast<ptrdiff_t>(at + n),
                                   0.0) / static_cast<double>(n)
                 : 0;
    }
};

class BareLoop {
  public:
    // In a window it draws with the SDL renderer `driver`, as the engine's window does.
    BareLoop(const Options& o, int count, const std::string& driver) : o_(o), motion_(o.width, o.height, 11) {
        if (o.window) {
            window_ = SDL_CreateWindow("stress (bare SDL)", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                       o.height, 0);
            const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
            std::string before = named ? named : "";
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver.c_str());
            r_ = window_ ? SDL_CreateRenderer(window_, -1, 0) : nullptr;
            if (before.empty())
                SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
            else
                SDL_SetHint(SDL_HINT_RENDER_DRIVER, before.c_str());
        } else {
            target_ = SDL_CreateRGBSurfaceWithFormat(0, o.width, o.height, 32, SDL_PIXELFORMAT_ARGB8888);
            r_ = target_ ? SDL_CreateSoftwareRenderer(target_) : nullptr;
        }
        if (!r_) {
            std::fprintf(stderr, "stress_scene: no SDL renderer: %s\n", SDL_GetError());
            std::exit(1);
        }
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        // The picture at the size it is drawn, as the engine rasterises it.
        for (int p = 0; p < kPictures; ++p) {
            const std::string svg = Circle(p);
            SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
            SDL_Surface* pixels = IMG_LoadSizedSVG_RW(rw, 32, 32);
            SDL_RWclose(rw);
            textures_[p] = SDL_CreateTextureFromSurface(r_, pixels);
            SDL_SetTextureBlendMode(textures_[p], SDL_BLENDMODE_BLEND);
            SDL_FreeSurface(pixels);
        }

        sprites_.resize(static_cast<size_t>(count));
        for (BareSprite& s : sprites_) {
            s.layer = motion_.Layer();
            s.from = motion_.Point();
            s.to = motion_.Point();
            s.duration = motion_.Duration();
            s.spin = motion_.Spin();
        }
        // Drawn by layer, then in the order they were made.
        order_.resize(sprites_.size());
        std::iota(order_.begin(), order_.end(), 0);
        std::stable_sort(order_.begin(), order_.end(),
                         [&](size_t a, size_t b) { return sprites_[a].layer < sprites_[b].layer; });
    }
    ~BareLoop() {
        for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
        SDL_DestroyRenderer(r_);
        if (window_) SDL_DestroyWindow(window_);
        if (target_) SDL_FreeSurface(target_);
    }
    BareLoop(const BareLoop&) = delete;
    BareLoop& operator=(const BareLoop&) = delete;

    void Frame(Times* times) {
        double start = bench::NowSeconds(), startCpu = bench::ThreadSeconds();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        for (BareSprite& s : sprites_) {
            s.elapsed += static_cast<float>(kStep);
            if (s.elapsed >= s.duration) {
                s.from = s.to;
                s.to = motion_.Point();
                s.elapsed = 0;
                s.duration = motion_.Duration();
            }
            s.angle += s.spin * static_cast<float>(kStep);
        }
        SDL_SetRenderDrawColor(r_, 30, 30, 40, 255);
        SDL_RenderClear(r_);
        for (size_t i : order_) {
            const BareSprite& s = sprites_[i];
            float p = s.elapsed / s.duration;
            float eased = -p * (p - 2);  // out-quad
            float x = s.from.x + (s.to.x - s.from.x) * eased, y = s.from.y + (s.to.y - s.from.y) * eased;
            SDL_FRect dst{static_cast<float>(o_.width) * 0.5f + x * kPixelsPerUnit - 16,
                          static_cast<float>(o_.height) * 0.5f - y * kPixelsPerUnit - 16, 32, 32};
            SDL_RenderCopyExF(r_, textures_[i % kPictures], nullptr, &dst, -s.angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(r_);
        if (window_) SDL_RenderPresent(r_);
        if (times) times->Add(start, startCpu);
    }

  private:
    const Options& o_;
    Motion motion_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* r_ = nullptr;
    SDL_Texture* textures_[kPictures] = {};
    std::vector<BareSprite> sprites_;
    std::vector<size_t> order_;
};

// ---- the engine ------------------------------------------------------------------------------

void MoveOn(engine::Transform& t, Motion& motion) {
    engine::TweenPosition(t, motion.Point(), motion.Duration())
        .SetEase(engine::Ease::OutQuad)
        .OnComplete([&t, &motion] { MoveOn(t, motion); });
}

engine::testing::HarnessOptions EngineOptions(const Options& o, const engine::testing::TempDir& content) {
    engine::testing::HarnessOptions ho;
    ho.contentDirs = {content.Path()};
    ho.openStore = false;
    ho.screenWidth = o.width;
    ho.screenHeight = o.height;
    ho.fixedStep = kStep;
    return ho;
}

class EngineLoop {
  public:
    EngineLoop(const Options& o, int count) : o_(o), h_(EngineOptions(o, content_.dir)), motion_(o.width, o.height, 11) {
        renderer_ = engine::Renderer::Current();
        renderer_->SetAtlas(o.atlas);
        if (o.window) {
            std::string why;
            auto window = engine::GameWindow::Open(o.width, o.height, why);
            if (!window || !renderer_->AttachWindow(std::move(window), &why)) {
                std::fprintf(stderr, "stress_scene: no window: %s\n", why.c_str());
                std::exit(1);
            }
        }
        engine::SceneObject* camera = engine::SceneObject::Create("Camera");
        camera->GetTransform().SetPosition({0, 0, -10});
        auto& cam = camera->AddComponent<engine::Camera>();
        cam.orthographicSize = static_cast<float>(o.height) / (2 * kPixelsPerUnit);
        cam.background = {30 / 255.0f, 30 / 255.0f, 40 / 255.0f, 1};

        if (engine::GameWindow* w = renderer_->Window()) {
            SDL_RendererInfo info{};
            if (SDL_GetRendererInfo(SDL_GetRenderer(w->Sdl()), &info) == 0) driver_ = info.name;
        }
        std::shared_ptr<engine::Sprite> circles[kPictures];
        for (int p = 0; p < kPictures; ++p)
            circles[p] = h_.GetEngine().GetResources().Load<engine::Sprite>("sprites/circle" +
                                                                            std::to_string(p) + ".svg");
        for (int i = 0; i < count; ++i) {
            engine::SceneObject* s = engine::SceneObject::Create("s");
            auto& sr = s->AddComponent<engine::SpriteRenderer>();
            sr.sprite = circles[i % kPictures];
            sr.sortingOrder = motion_.Layer();
            engine::Transform& t = s->GetTransform();
            t.SetPosition(motion_.Point());
            t.SetLocalScale({0.5f, 0.5f, 1});
            MoveOn(t, motion_);
            float spin = motion_.Spin();
            engine::TweenRotation(t, {0, 0, spin > 0 ? 360.0f : -360.0f}, 360.0f / std::fabs(spin),
                                  engine::RotateMode::Euler)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1);
        }
    }

    // The SDL renderer that the engine draws its window with ("" headless).
    const std::string& Driver() const { return driver_; }

    void Frame(Times* times) {
        double start = bench::NowSeconds(), startCpu = bench::ThreadSeconds();
        if (engine::GameWindow* w = renderer_->Window()) w->HandleEvents(h_.GetEngine());
        h_.GetEngine().RunFrame();  // in a window the frame is drawn and shown here
        if (!o_.window) renderer_->RenderFrame();
        if (times) times->Add(start, startCpu);
    }

  private:
    // The picture, in a content folder of its own, made before the harness that reads it.
    struct CircleContent {
        engine::testing::TempDir dir;
        CircleContent() {
            for (int p = 0; p < kPictures; ++p)
                dir.Write("sprites/circle" + std::to_string(p) + ".svg", Circle(p));
        }
    };

    const Options& o_;
    CircleContent content_;
    engine::testing::Harness h_;
    Motion motion_;
    engine::Renderer* renderer_ = nullptr;
    std::string driver_;
};

// Both loops at one sprite count, a frame at a time: 30 frames each to settle, then turns of
// `block` frames (the first of each pair alternates). Without the bare loop (a page, which has one
// canvas) the engine's frames alone.
class Comparison {
  public:
    Comparison(const Options& o, int count) : o_(o), count_(count), engine_(o, count) {
        if (o.bare) bare_ = std::make_unique<BareLoop>(o, count, engine_.Driver());
        for (int i = 0; i < 30; ++i) {
            if (bare_) plan_.push_back({true, false});
            plan_.push_back({false, false});
        }
        for (int done = 0, turn = 0; done < o.frames; done += o.block, ++turn) {
            int n = std::min(o.block, o.frames - done);
            for (int side = 0; side < 2; ++side) {
                bool bareNow = (side == 0) == (turn % 2 == 0);
                if (bareNow && !bare_) continue;
                for (int i = 0; i < n; ++i) plan_.push_back({bareNow, true});
            }
        }
    }

    // Runs the next frame; false once every frame has run.
    bool Step() {
        if (next_ >= plan_.size()) return false;
        const Frame& f = plan_[next_++];
        if (f.bare)
            bare_->Frame(f.timed ? &bareTimes_ : nullptr);
        else
            engine_.Frame(f.timed ? &engineTimes_ : nullptr);
        return next_ < plan_.size();
    }

    void Print() const {
        bench::FrameStats es = bench::FrameStats::Of(engineTimes_.ms);
        double engineCpu = bench::FrameStats::Of(engineTimes_.cpu).mean;
        if (o_.window) std::printf("  %s loops draw with the %s renderer\n", bare_ ? "both" : "the engine's",
                                   engine_.Driver().c_str());
        if (!bare_) {
            std::printf("  engine    %6d sprites  %s\n", count_, es.Line().c_str());
            return;
        }
        bench::FrameStats bs = bench::FrameStats::Of(bareTimes_.ms);
        double bareCpu = bench::FrameStats::Of(bareTimes_.cpu).mean;
        // The ratio of each turn's means, bare and engine frames of the same turn side by side.
        std::vector<double> blockRatios;
        for (size_t at = 0; at < bareTimes_.ms.size(); at += static_cast<size_t>(o_.block)) {
            size_t n = std::min(static_cast<size_t>(o_.block), bareTimes_.ms.size() - at);
            double b = bareTimes_.MeanOf(at, n);
            if (b > 0) blockRatios.push_back(engineTimes_.MeanOf(at, n) / b);
        }
        std::printf("  bare SDL  %6d sprites  %s  (main thread %.3f)\n", count_, bs.Line().c_str(), bareCpu);
        std::printf("  engine    %6d sprites  %s  (main thread %.3f)\n", count_, es.Line().c_str(), engineCpu);
        std::sort(blockRatios.begin(), blockRatios.end());
        double median = blockRatios.empty() ? 0 : blockRatios[blockRatios.size() / 2];
        std::printf("  %6d sprites: engine / bare = %.2f  (blocks %.2f, main thread %.2f)\n", count_,
                    bs.mean > 0 ? es.mean / bs.mean : 0.0, median, bareCpu > 0 ? engineCpu / bareCpu : 0.0);
    }

  private:
    struct Frame {
        bool bare;   // which loop draws it
        bool timed;  // false while settling
    };
    const Options& o_;
    int count_;
    EngineLoop engine_;
    std::unique_ptr<BareLoop> bare_;
    std::vector<Frame> plan_;
    size_t next_ = 0;
    Times bareTimes_, engineTimes_;
};

// Every sprite count in turn, a frame a call: a desktop calls it in a loop, a page once per
// animation frame.
class Comparisons {
  public:
    explicit Comparisons(const Options& o) : o_(o) {}
    bool Step() {
        if (!current_) {
            if (next_ >= o_.counts.size()) return false;
            current_ = std::make_unique<Comparison>(o_, o_.counts[next_++]);
        }
        if (!current_->Step()) {
            current_->Print();
            std::fflush(stdout);
            current_.reset();
            if (next_ >= o_.counts.size()) return false;
        }
        return true;
    }

  private:
    const Options& o_;
    size_t next_ = 0;
    std::unique_ptr<Comparison> current_;
};

bool ParseOptions(int argc, char** argv, Options& o) {
#ifdef __EMSCRIPTEN__
    o.window = true;  // the page's canvas
#else
    const char* display = std::getenv("DISPLAY");
    o.window = display && *display;
#endif
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--window") {
            o.window = true;
        } else if (a == "--headless") {
            o.window = false;
        } else if (a == "--no-atlas") {
            o.atlas = false;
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
        } else if (a == "--block") {
            const char* v = next();
            o.block = v ? std::atoi(v) : 0;
            if (o.block <= 0) return false;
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
                     "usage: stress_scene [--window | --headless] [--sprites N,N,...] [--frames F] "
                     "[--block B] [--size WxH] [--no-atlas]\n");
        return 2;
    }
    // Both loops draw as fast as they can: a frame waits for nothing but its own drawing.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (o.window && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "stress_scene: no video: %s\n", SDL_GetError());
        return 1;
    }
    // SDL stops batching its calls when a renderer is named, unless told to go on: the bare loop's
    // calls are batched as they would be by default.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    std::printf("stress scene, %s %dx%d (%s), %d frames of each loop at 1/60 s, in turns of %d%s\n",
                o.window ? "window" : "headless", o.width, o.height,
                o.window ? (driver && *driver ? driver : "the engine's choice of renderer") : "software",
                o.frames, o.block, o.atlas ? "" : ", without atlas pages");
    Comparisons run(o);
    if (!engine::platform::HandLoopToSystem([&run] { return run.Step(); }))
        while (run.Step()) {
        }
    return 0;
}
