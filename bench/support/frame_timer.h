#pragma once
// Times whole frames of a harness once it has settled, and reports the heap allocations they made.

#include <benchmark/benchmark.h>

#include "engine/render/renderer.h"
#include "engine/testing/testing.h"
#include "support/alloc_counter.h"

namespace bench {

// With `draw`, every frame is drawn offscreen too, as a window's would be.
inline void TimeFrames(benchmark::State& state, engine::testing::Harness& h, int settleFrames = 2, bool draw = false) {
    auto frame = [&] {
        h.Step();
        if (draw) engine::Renderer::Current()->RenderFrame();
    };
    for (int i = 0; i < settleFrames; ++i) frame();
    long long before = Allocations();
    long long frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    state.counters["allocs/frame"] = double(Allocations() - before) / double(frames);
}

}  // namespace bench
