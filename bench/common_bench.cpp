// Figures for the common library: point sequences of 1,000 points (the goal is 0.1 ms or less
// each), and the debug read-outs, whose frames should allocate nothing: the frames that measure
// and wait, the labels they give to a drawn frame, and a whole drawn frame with them and without.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/labels.h"
#include "engine/render/renderer.h"
#include "engine/testing/testing.h"
#include "game/common/utils/path_utils.h"
#include "game/components/debug_readout.h"
#include "support/alloc_counter.h"
#include "support/frame_timer.h"

using namespace engine;
using game::PathUtils;

namespace {

constexpr int32_t kPoints = 1000;

void BM_QuadraticBezier1000(benchmark::State& state) {
    const Vec3 controls[] = {{0, 0, 0}, {2, 5, 1}, {4, 0, 2}};
    for (auto _ : state) benchmark::DoNotOptimize(PathUtils::QuadraticBezier(kPoints, controls));
}
BENCHMARK(BM_QuadraticBezier1000);

void BM_CubicBezier1000(benchmark::State& state) {
    const Vec3 controls[] = {{0, 0, 0}, {0, 3, 0}, {3, 3, 0}, {3, 0, 0}};
    for (auto _ : state) benchmark::DoNotOptimize(PathUtils::CubicBezier(kPoints, controls));
}
BENCHMARK(BM_CubicBezier1000);

void BM_SideCurveXY1000(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(PathUtils::SideCurveXY({0, 0, 0}, {5, 2, 0}, kPoints, -1, 1.5f, 0.5f));
}
BENCHMARK(BM_SideCurveXY1000);

void BM_SankCurveXY1000(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(PathUtils::SankCurveXY({0, 0, 0}, {5, 2, 0}, kPoints, 1.5f, 0.5f));
}
BENCHMARK(BM_SankCurveXY1000);

void BM_CircleXY1000(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PathUtils::CircleXY({1, 2, 3}, kPoints, 4));
}
BENCHMARK(BM_CircleXY1000);

// A headless engine with a camera, a sprite, and (when asked) both read-outs, settled for a
// second so that each has measured more than once.
class Readouts {
  public:
    explicit Readouts(bool on) : h(Options()) {
        SceneObject* cam = SceneObject::Create("Camera");
        cam->GetTransform().SetPosition({0, 0, -10});
        cam->AddComponent<Camera>();
        if (on) {
            SceneObject* tools = SceneObject::Create("DevTools");
            fps = &tools->AddComponent<game::FPSCounter>();
            memory = &tools->AddComponent<game::MemoryUsageCounter>();
        }
        h.StepSeconds(1.1);
    }
    static testing::HarnessOptions Options() {
        testing::HarnessOptions o;
        o.openStore = false;
        return o;
    }
    testing::Harness h;
    game::FPSCounter* fps = nullptr;
    game::MemoryUsageCounter* memory = nullptr;
};

// Frames that run the read-outs' routines (a measurement twice a second and once a second).
void BM_ReadoutFrames(benchmark::State& state) {
    Readouts r(true);
    bench::TimeFrames(state, r.h, 0);
}
BENCHMARK(BM_ReadoutFrames);

// The labels both read-outs give to one drawn frame, into the renderer's reused list.
void BM_ReadoutLabels(benchmark::State& state) {
    Readouts r(true);
    LabelList labels;
    r.fps->OnDrawLabels(labels);
    r.memory->OnDrawLabels(labels);
    long long before = bench::Allocations(), passes = 0;
    for (auto _ : state) {
        labels.Clear();
        r.fps->OnDrawLabels(labels);
        r.memory->OnDrawLabels(labels);
        benchmark::DoNotOptimize(labels.All().data());
        ++passes;
    }
    state.counters["allocs/pass"] = double(bench::Allocations() - before) / double(passes);
}
BENCHMARK(BM_ReadoutLabels);

// A whole frame drawn offscreen, with the read-outs (1) and without them (0); the difference is
// what the read-outs cost a drawn frame.
void BM_DrawnFrame(benchmark::State& state) {
    Readouts r(state.range(0) != 0);
    Renderer* renderer = Renderer::Current();
    renderer->RenderFrame();
    long long before = bench::Allocations(), frames = 0;
    for (auto _ : state) {
        r.h.Step();
        renderer->RenderFrame();
        ++frames;
    }
    state.counters["allocs/frame"] = double(bench::Allocations() - before) / double(frames);
}
BENCHMARK(BM_DrawnFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
