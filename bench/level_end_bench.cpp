// Figures for the end of a level: from the win of the first level to the first drawn frame of the
// second, as a player goes through it with the interstitial off: the win popup loaded and opened,
// its entry animation, the next button, the transition's close, the scene switch with the record's
// save, the new scene's start and the level's load, then the new level's first frame drawn. Only
// the main thread's work is timed, not the animations' own durations (the frames are paced at 60
// a second, as in a window). The goal is at most 50 ms of work for the whole way. Cold: every
// asset read and every picture rasterised afresh, as at a run's first win; warm: the second time
// round.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/content/resources.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"
#include "engine/testing/testing.h"
#include "game/core/data/game_data.h"
#include "game/core/game_manager.h"
#include "game/gameplay/level_manager.h"
#include "game/load/run_start.h"
#include "game/ui/base/ui_manager.h"
#include "game/ui/popups/popup_win.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

class WinToNextLevel {
  public:
    WinToNextLevel() : h(Options()) {
        game::GameData::SetInstance(nullptr);
        game::BeforeFirstScene({true, "Game"});
        game::GameManager::Instance()->IsEnableAds = false;
        renderer = Renderer::Current();
    }
    ~WinToNextLevel() { game::GameData::SetInstance(nullptr); }

    static testing::HarnessOptions Options() {
        testing::HarnessOptions o;
        o.contentDirs = {TRINKIT_SOURCE_CONTENT};
        return o;
    }

    // The first level in play, its start settled.
    void Reset(bool cold) {
        game::GameData& data = *game::GameData::Instance();
        data.CurrentLevelIndex = data.SelectedLevelIndex = 0;
        data.CurrentChapter1LevelIndex = 0;
        if (cold) h.GetEngine().GetResources().ClearCache();
        h.LoadScene("Game");
        for (int i = 0; i < 120 && !h.Find("Level_1"); ++i) Frame();
        for (int i = 0; i < 30; ++i) Frame();
        Draw();
    }

    // The work of the whole way on the main thread, in seconds. The game's work of every frame is
    // counted; of the drawing, the two frames that draw something new: the popup's first and the
    // next level's first. The frames between them draw the animations, one frame each, within
    // their own durations (their drawing is the renderer's figure, in draw_bench). The frames are
    // paced at 60 a second, as a window's are, so that the pictures that the new scene asks the
    // workers for ahead have the time that a player's frames give them.
    double Run() {
        work = popupOpen = longestStep = firstFrame = 0;
        frames = 0;
        double start = h.GetEngine().GetClock().Now();
        popupOpen = Paced([&] {
            h.Find("LevelManager")->GetComponent<game::LevelManager>()->Win();
            Frame();
            Draw();
        });
        // The player taps next once the entry animation lets go of the buttons.
        while (h.GetEngine().GetClock().Now() - start < 0.7) Paced([&] { Frame(); });
        auto* popup = static_cast<game::PopupWin*>(game::UIManager::Instance()->Popup(game::PopupId::Win));
        Timed([&] { popup->OnClickNext(); });
        while (!h.Find("Level_2") && frames < 600) Paced([&] { Frame(); });
        firstFrame = Timed([&] { Draw(); });
        gameTime = h.GetEngine().GetClock().Now() - start;
        return work;
    }

    testing::Harness h;
    Renderer* renderer = nullptr;
    double work = 0, popupOpen = 0, longestStep = 0, firstFrame = 0, gameTime = 0;
    int frames = 0;

  private:
    // Times a frame's work, then waits out the rest of its 60th of a second.
    template <class F>
    double Paced(F&& f) {
        auto t0 = Clock::now();
        double s = Timed(f);
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        return s;
    }
    template <class F>
    double Timed(F&& f) {
        auto t0 = Clock::now();
        f();
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        work += s;
        return s;
    }
    // Untimed: the callers time what they need.
    void Frame() {
        auto t0 = Clock::now();
        h.Step();
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        longestStep = std::max(longestStep, s);
        ++frames;
    }
    void Draw() {
        if (renderer) renderer->RenderFrame();
    }
};

void WinToNext(benchmark::State& state, bool cold) {
    WinToNextLevel way;
    for (auto _ : state) {
        way.Reset(cold);
        state.SetIterationTime(way.Run());
    }
    state.counters["frames"] = way.frames;
    state.counters["game_s"] = way.gameTime;
    state.counters["popup_open_ms"] = way.popupOpen * 1000;
    state.counters["longest_step_ms"] = way.longestStep * 1000;
    state.counters["first_frame_draw_ms"] = way.firstFrame * 1000;
    state.counters["level_2_loaded"] = way.h.Find("Level_2") ? 1 : 0;
}

void BM_WinToTheNextLevelsFirstFrameCold(benchmark::State& state) {
    WinToNext(state, true);
}
BENCHMARK(BM_WinToTheNextLevelsFirstFrameCold)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_WinToTheNextLevelsFirstFrameWarm(benchmark::State& state) {
    WinToNext(state, false);
}
BENCHMARK(BM_WinToTheNextLevelsFirstFrameWarm)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
