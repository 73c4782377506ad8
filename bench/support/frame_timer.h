#pragma once
// Times whole frames of a harness once it has settled, and reports the heap allocations they made.

#include <benchmark/benchmark.h>

#include "engine/testing/testing.h"
#include "support/alloc_counter.h"

namespace bench {

inline void TimeFrames(benchmark::State& state, engine::testing::Harness& h, int settleFrames = 2) {
    h.Step(settleFrames);
    long long before = Allocations();
    long long frames = 0;
    for (auto _ : state) {
        h.Step();
        ++frames;
    }
    state.counters["allocs/frame"] = double(Allocations() - before) / double(frames);
}

}  // namespace bench
