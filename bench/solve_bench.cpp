// Figures for the level solver: the whole first chapter searched (every state of its ten levels,
// each reached again by replaying its way from the start), its largest level alone, and two
// levels built to grow: twenty items that each count once towards one win condition, and twelve
// items in three groups whose pairs build a lamp together. Each runs with the search that leaves
// out the orders of moves that do not touch each other ("reduced") and, where that ends in a
// reasonable time, with the whole search ("whole"), as the solver searched before.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/level_search.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/testing/testing.h"
#include "game/load/run_start.h"

namespace {

// The engine that `trinkit solve` makes: the game's content, its core in place, nothing saved.
engine::testing::HarnessOptions GameContent(const std::string& overlay) {
    engine::testing::HarnessOptions o;
    if (!overlay.empty()) o.contentDirs.push_back(overlay);
    o.contentDirs.push_back(TRINKIT_SOURCE_CONTENT);
    o.openStore = false;
    o.devRun = true;
    return o;
}

void Solve(benchmark::State& state, const std::string& overlay, const std::vector<game::LevelPosition>& levels) {
    // The search's tries would fill the terminal with what the game logs.
    engine::log::SetStderrEnabled(false);
    engine::testing::Harness h(GameContent(overlay));
    if (auto* audio = engine::AudioSystem::Current()) audio->SetRecording(false);
    game::BeforeFirstScene({true, "Game"});
    app::solve::SearchLimits limits;
    limits.reduce = state.range(0) != 0;
    size_t states = 0;
    for (auto _ : state) {
        for (const auto& level : levels) states += app::solve::SearchLevel(h.GetEngine(), level, limits).states;
    }
    state.counters["states"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kAvgIterations);
    state.SetLabel(limits.reduce ? "reduced" : "whole");
}

const std::string kScale = TRINKIT_TEST_DATA "/solve_scale";

std::vector<game::LevelPosition> Levels(int chapter, int first, int last) {
    std::vector<game::LevelPosition> out;
    for (int level = first; level <= last; ++level) out.push_back({chapter, level});
    return out;
}

void BM_SolveChapterOne(benchmark::State& state) {
    Solve(state, "", Levels(0, 0, 9));
}
BENCHMARK(BM_SolveChapterOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Level 10: four parts collected and built in any order, with a fuel that can be lost.
void BM_SolveLevel10(benchmark::State& state) {
    Solve(state, "", Levels(0, 9, 9));
}
BENCHMARK(BM_SolveLevel10)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every level of the game's content, both chapters.
void BM_SolveAllContent(benchmark::State& state) {
    std::vector<game::LevelPosition> levels = Levels(0, 0, 11), second = Levels(1, 0, 9);
    levels.insert(levels.end(), second.begin(), second.end());
    Solve(state, "", levels);
}
BENCHMARK(BM_SolveAllContent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Twenty items, each switched off by a tap and counted by one win condition: 2^20 states whole.
void BM_SolveTwentyApart(benchmark::State& state) {
    Solve(state, kScale, Levels(0, 0, 0));
}
BENCHMARK(BM_SolveTwentyApart)->Arg(1)->Unit(benchmark::kMillisecond);

// Twelve items, three groups of two pairs; a pair lights its lamp once both its items are tapped,
// two lamps finish a group, three groups win: 4,096 states whole.
void BM_SolveTwelveInPairs(benchmark::State& state) {
    Solve(state, kScale, Levels(0, 1, 1));
}
BENCHMARK(BM_SolveTwelveInPairs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
