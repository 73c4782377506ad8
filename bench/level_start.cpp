// The frame in which a level appears, for every level of the game: a fresh run plays the game
// scene with the record selecting the level, at 60 frames a second as the window loop paces it,
// and times every frame from the scene's start until a second after the level was copied in.
// It prints, per level, the time of the level's first frame and the longest frame of the rest.
//
//   level_start [--window | --headless] [--runs R] [--chapter C] [--levels FIRST-LAST] [--unpaced] [--trace]
//
// Without --chapter and --levels it plays every level that the game's content holds, chapter by
// chapter; --levels alone counts in the first chapter.
//
// In a window (the default when DISPLAY is set) a frame is the engine's frame, drawn and shown;
// headless every frame is drawn offscreen too, as if each were asked for. The machine may be
// shared: compare figures of one run.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"
#include "game/gameplay/level_manager.h"
#include "game/load/run_start.h"
#include "support/frame_stats.h"

namespace {

struct Options {
    bool window = false;
    bool paced = true;
    bool trace = false;  // every frame's time
    int runs = 5;
    int chapter = 0;            // 0: every chapter
    int first = 0, last = 0;    // 0: every level of the chapter
};

struct LevelId {
    int chapter = 1, level = 1;  // counted from 1
};

// The levels to play: those of the content's chapter folders that the options name.
std::vector<LevelId> Levels(const Options& o) {
    std::vector<LevelId> out;
    const std::filesystem::path resources = std::filesystem::path(TRINKIT_SOURCE_CONTENT) / "resources";
    for (int c = 1;; ++c) {
        std::filesystem::path folder = resources / ("Chapter " + std::to_string(c));
        if (!std::filesystem::is_directory(folder)) break;
        if (o.chapter ? c != o.chapter : (o.first && c != 1)) continue;
        for (int l = 1; std::filesystem::exists(folder / ("Level_" + std::to_string(l) + ".json")); ++l)
            if (!o.first || (l >= o.first && l <= o.last)) out.push_back({c, l});
    }
    return out;
}

struct RunTimes {
    double levelFrame = 0;  // ms of the frame that copied the level in
    double worstOther = 0;  // ms of the longest other frame after the scene's first
    bool appeared = false;
};

RunTimes PlayLevel(const Options& o, LevelId level) {
    engine::testing::TempDir data;
    engine::EngineSettings s;
    s.dataDir = data.Path();
    s.contentDirs = {TRINKIT_SOURCE_CONTENT};
    s.openStore = false;
    std::unique_ptr<engine::GameWindow> window;
    if (o.window) {
        std::string why;
        window = engine::GameWindow::Open(540, 960, why);
        if (!window) {
            std::fprintf(stderr, "level_start: no window: %s\n", why.c_str());
            std::exit(1);
        }
    }
    s.headless = !window;
    RunTimes times;
    {
        engine::Engine e(s);
        engine::Renderer* renderer = e.FindSystem<engine::Renderer>();
        if (window) {
            std::string why;
            if (!renderer->AttachWindow(std::move(window), &why)) {
                std::fprintf(stderr, "level_start: the window cannot be drawn into: %s\n", why.c_str());
                std::exit(1);
            }
            e.UseWallClock();
            static bool told = false;
            SDL_RendererInfo info{};
            if (!told && SDL_GetRendererInfo(SDL_GetRenderer(renderer->Window()->Sdl()), &info) == 0)
                std::printf("  drawn with the %s renderer\n", info.name);
            told = true;
        }
        std::string chapter = std::to_string(level.chapter - 1), index = std::to_string(level.level - 1);
        e.Prefs().Set("GameData", "{\"CurrentChapterIndex\":" + chapter + ",\"SelectedChapterIndex\":" + chapter +
                                      ",\"CurrentLevelIndex\":" + index + ",\"SelectedLevelIndex\":" + index + "}");
        e.GetWorld().AddScene("Load");  // a shipped app makes its core in the loading scene
        game::BeforeFirstScene({false, "Game"});
        // A headless run that draws its frames has drawn one before the level's scene starts (a
        // headless renderer keeps no pictures before it has drawn).
        if (!renderer->HasWindow()) renderer->RenderFrame();
        bench::Pacer pacer;
        double start = bench::NowSeconds();
        if (!e.Scenes().LoadNow("Game")) {
            std::fprintf(stderr, "level_start: the game scene cannot be loaded\n");
            std::exit(1);
        }
        game::LevelManager* manager = game::LevelManager::Instance();  // the scene's own
        // The frame that loads the scene is not the level's: it is timed from here on.
        int afterLevel = -1;
        for (int frame = 0; frame < 600 && afterLevel < 60; ++frame) {
            if (frame > 0) start = bench::NowSeconds();
            if (engine::GameWindow* w = renderer->Window()) w->HandleEvents(e);
            bool before = manager->LevelConfig() != nullptr;
            e.RunFrame();
            if (!renderer->HasWindow()) renderer->RenderFrame();
            double ms = (bench::NowSeconds() - start) * 1000;
            bool after = manager->LevelConfig() != nullptr;
            if (o.trace && (afterLevel < 0 || afterLevel < 5)) {
                engine::DrawCounts c = renderer->Counts();
                std::printf("    frame %3d %7.2f ms  uploads %lld  waits %lld%s\n", frame, ms,
                            static_cast<long long>(c.rasterUploads), static_cast<long long>(c.rasterWaits),
                            after && !before ? "  <- the level" : "");
            }
            if (after && !before) {
                times.levelFrame = ms;
                times.appeared = true;
                afterLevel = 0;
            } else {
                if (frame > 0) times.worstOther = std::max(times.worstOther, ms);
                if (afterLevel >= 0) ++afterLevel;
            }
            if (o.paced) pacer.Wait();
        }
        e.Quit();
    }
    return times;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    const char* display = std::getenv("DISPLAY");
    o.window = display && *display;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--window") {
            o.window = true;
        } else if (a == "--headless") {
            o.window = false;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--unpaced") {
            o.paced = false;
        } else if (a == "--runs" && i + 1 < argc) {
            o.runs = std::atoi(argv[++i]);
            if (o.runs <= 0) return false;
        } else if (a == "--chapter" && i + 1 < argc) {
            o.chapter = std::atoi(argv[++i]);
            if (o.chapter <= 0) return false;
        } else if (a == "--levels" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d-%d", &o.first, &o.last) != 2 || o.first < 1 || o.last < o.first)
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
        std::fprintf(stderr, "usage: level_start [--window | --headless] [--runs R] [--chapter C] [--levels FIRST-LAST] [--unpaced] [--trace]\n");
        return 2;
    }
    // A frame is timed without the wait for the display's refresh: the loop paces itself.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    engine::log::SetStderrLevel(std::getenv("LEVEL_START_VERBOSE") ? engine::LogLevel::Info : engine::LogLevel::Error);
    std::printf("level start, %s, %s, %d runs a level (ms: median and worst of the runs)\n",
                o.window ? "window 540x960" : "headless 1080x1920, every frame drawn",
                o.paced ? "60 frames a second" : "unpaced", o.runs);
    std::vector<LevelId> levels = Levels(o);
    if (levels.empty()) {
        std::fprintf(stderr, "level_start: the content holds no such level\n");
        return 1;
    }
    std::vector<double> all;
    for (LevelId level : levels) {
        std::vector<double> first, other;
        for (int r = 0; r < o.runs; ++r) {
            RunTimes t = PlayLevel(o, level);
            if (!t.appeared) {
                std::fprintf(stderr, "level_start: level %d-%d did not appear\n", level.chapter, level.level);
                return 1;
            }
            first.push_back(t.levelFrame);
            other.push_back(t.worstOther);
        }
        std::sort(first.begin(), first.end());
        std::sort(other.begin(), other.end());
        all.insert(all.end(), first.begin(), first.end());
        std::printf("  level %d-%-2d: level's frame %6.1f (worst %6.1f)   longest other frame %6.1f (worst %6.1f)\n",
                    level.chapter, level.level, first[first.size() / 2], first.back(), other[other.size() / 2],
                    other.back());
    }
    std::sort(all.begin(), all.end());
    std::printf("  every level: level's frame median %.1f, worst %.1f ms\n", all[all.size() / 2], all.back());
    return 0;
}
