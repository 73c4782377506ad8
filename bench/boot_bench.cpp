// Figures for the start of a shipped run as a returning player meets it: from the engine's start
// to the loading scene's first frame on screen, and on to the home screen's first frame. Every
// frame is drawn (offscreen, at 1080 x 1920) as a window would show it. The boot's three-second
// bar is time the player waits, not work the game does: the frames that only wait it out are
// left out of the figure to the home screen and counted apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/services.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"
#include "game/core/data/game_data.h"
#include "game/core/scene/load_scene_manager.h"
#include "game/load/run_start.h"

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct BootTimes {
    double toFirstFrame = 0;   // seconds from the engine's start to the loading scene drawn
    double toHome = 0;         // seconds of frames from there to the home screen drawn, the bar's wait left out
    double barWait = 0;        // seconds of the frames that only waited out the bar
    double switching = 0;      // of toHome: from the scene request to the home screen (load, overlay)
    int frames = 0, barFrames = 0, switchFrames = 0;
};

BootTimes Boot() {
    BootTimes t;
    game::GameData::SetInstance(nullptr);
    double start = Now();
    engine::testing::Harness h(engine::testing::HarnessOptions{.contentDirs = {TRINKIT_SOURCE_CONTENT}});
    engine::Engine& e = h.GetEngine();
    if (auto* audio = engine::AudioSystem::Current()) audio->SetRecording(false);
    e.Prefs().Set("GameData", R"({"CurrentLevelIndex":4,"SelectedLevelIndex":4,"CurrentChapter1LevelIndex":4})");
    engine::Renderer* renderer = e.FindSystem<engine::Renderer>();
    auto frame = [&] {
        e.RunFrame();
        renderer->RenderFrame();
    };
    game::BeforeFirstScene({false, "Load"});
    e.Scenes().LoadNow("Load");
    frame();
    t.toFirstFrame = Now() - start;
    auto* loader = game::LoadSceneManager::Instance();
    auto& revenue = engine::services::ServicesSystem::Current()->AdRevenue();
    while (loader->CurrentScene() != game::SceneId::Home && t.frames < 1000) {
        // The bar's wait: from the last service's start to the scene request.
        const bool waiting = revenue.IsStarted() && !loader->IsLoading();
        const bool requested = loader->IsLoading();
        double before = Now();
        frame();
        double spent = Now() - before;
        ++t.frames;
        if (waiting) {
            t.barWait += spent;
            ++t.barFrames;
        } else {
            t.toHome += spent;
        }
        if (requested) {
            t.switching += spent;
            ++t.switchFrames;
        }
    }
    return t;
}

void Add(BootTimes& sum, const BootTimes& t) {
    sum.frames += t.frames;
    sum.barFrames += t.barFrames;
    sum.barWait += t.barWait;
    sum.switchFrames += t.switchFrames;
    sum.switching += t.switching;
}

void Report(benchmark::State& state, const BootTimes& sum, double iterations) {
    state.counters["frames"] = sum.frames / iterations;
    state.counters["bar_frames"] = sum.barFrames / iterations;
    state.counters["bar_wait_ms"] = sum.barWait * 1000 / iterations;
    state.counters["switch_frames"] = sum.switchFrames / iterations;
    state.counters["switch_ms"] = sum.switching * 1000 / iterations;
}

// Boots ten times and times one figure of each boot.
void MeasureBoot(benchmark::State& state, double BootTimes::*figure) {
    BootTimes sum;
    for (auto _ : state) {
        BootTimes t = Boot();
        state.SetIterationTime(t.*figure);
        Add(sum, t);
    }
    Report(state, sum, static_cast<double>(state.iterations()));
}

// From the engine's start (content, systems, services) to the loading scene's first frame drawn.
void BM_StartToLoadingSceneFirstFrame(benchmark::State& state) {
    MeasureBoot(state, &BootTimes::toFirstFrame);
}
BENCHMARK(BM_StartToLoadingSceneFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// From the loading scene's first frame to the home screen's, without the frames of the bar's
// three-second wait: the boot's steps, the scene load and the transition's frames.
void BM_LoadingSceneToHomeWithoutTheBar(benchmark::State& state) {
    MeasureBoot(state, &BootTimes::toHome);
}
BENCHMARK(BM_LoadingSceneToHomeWithoutTheBar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    engine::log::SetStderrLevel(engine::LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
