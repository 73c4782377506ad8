// Figures for the level solver: the whole first chapter searched (every state of its ten levels,
// each reached again by replaying its way from the start), and its largest level alone.
#include <benchmark/benchmark.h>

#include "app/level_search.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/testing/testing.h"
#include "game/load/run_start.h"

namespace {

// The engine that `trinkit solve` makes: the game's content, its core in place, nothing saved.
engine::testing::HarnessOptions GameContent() {
    engine::testing::HarnessOptions o;
    o.contentDirs = {TRINKIT_SOURCE_CONTENT};
    o.openStore = false;
    o.devRun = true;
    return o;
}

void Solve(benchmark::State& state, int firstLevel, int lastLevel) {
    // The search's tries would fill the terminal with what the game logs.
    engine::log::SetStderrEnabled(false);
    engine::testing::Harness h(GameContent());
    if (auto* audio = engine::AudioSystem::Current()) audio->SetRecording(false);
    game::BeforeFirstScene({true, "Game"});
    size_t states = 0;
    for (auto _ : state) {
        for (int level = firstLevel; level <= lastLevel; ++level)
            states += app::solve::SearchLevel(h.GetEngine(), {0, level}, {}).states;
    }
    state.counters["states"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kAvgIterations);
}

void BM_SolveChapterOne(benchmark::State& state) {
    Solve(state, 0, 9);
}
BENCHMARK(BM_SolveChapterOne)->Unit(benchmark::kMillisecond);

// Level 10: four parts collected and built in any order, with a fuel that can be lost.
void BM_SolveLevel10(benchmark::State& state) {
    Solve(state, 9, 9);
}
BENCHMARK(BM_SolveLevel10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
