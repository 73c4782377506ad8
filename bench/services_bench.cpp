// Figures for the engine services: advancing many running tweens (time and heap allocations per
// frame), picking with a press among many colliders, and evaluating an animation curve.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics2d.h"
#include "engine/testing/testing.h"
#include "engine/tween/curve.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_system.h"
#include "support/alloc_counter.h"

using namespace engine;

namespace {

testing::HarnessOptions Quiet() {
    testing::HarnessOptions o;
    o.openStore = false;
    return o;
}

// 5,000 endless tweens of positions, scales and floats, each on its own object; one advance.
void BM_Advance5000RunningTweens(benchmark::State& state) {
    testing::Harness h(Quiet());
    std::vector<float> values(1000);
    for (int i = 0; i < 5000; ++i) {
        Transform& t = SceneObject::Create("t" + std::to_string(i))->GetTransform();
        switch (i % 5) {
            case 0:
                TweenPosition(t, {float(i % 97), 3, 0}, 1.5f).SetLoops(-1, LoopType::Yoyo);
                break;
            case 1:
                TweenLocalScale(t, 1.2f, 0.8f).SetLoops(-1).SetEase(Ease::OutBack);
                break;
            case 2:
                TweenRotation(t, Vec3{0, 0, 720}, 2, RotateMode::Euler).SetLoops(-1);
                break;
            case 3:
                TweenLocalPosition(t, {1, 1, 0}, 1).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine);
                break;
            default: {
                float* v = &values[static_cast<size_t>(i / 5)];
                TweenFloat(
                    &t, [v] { return *v; }, [v](float x) { *v = x; }, 1, 0.7f)
                    .SetLoops(-1);
            }
        }
    }
    h.Step(2);  // every tween has started
    TweenSystem& tweens = *h.GetEngine().FindSystem<TweenSystem>();
    long long before = bench::Allocations();
    long long frames = 0;
    for (auto _ : state) {
        h.GetEngine().GetClock().BeginFrame();
        tweens.Advance();
        ++frames;
    }
    state.counters["allocs/frame"] = double(bench::Allocations() - before) / double(frames);
    state.counters["tweens"] = double(tweens.ActiveCount());
}
BENCHMARK(BM_Advance5000RunningTweens)->Unit(benchmark::kMicrosecond);

// 10,000 boxes and circles laid out in a grid, some turned and scaled; one press pick (a cast
// with no direction at a point), as a press in a level makes it.
void BM_PressPickAmong10000Colliders(benchmark::State& state) {
    testing::Harness h(Quiet());
    for (int i = 0; i < 10000; ++i) {
        Transform& t = SceneObject::Create("c" + std::to_string(i))->GetTransform();
        t.SetPosition({float(i % 100) * 0.8f, float(i / 100) * 0.8f, 0});
        t.SetEulerAngles({0, 0, float(i % 7) * 10});
        if (i % 3 == 0)
            t.Owner().AddComponent<CircleCollider2D>();
        else
            t.Owner().AddComponent<BoxCollider2D>();
    }
    std::vector<RaycastHit2D> hits;
    RaycastAll({1, 1}, {0, 0}, 100, hits);  // the first query builds every shape
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(0, 80);
    size_t found = 0;
    for (auto _ : state) {
        RaycastAll({coord(rng), coord(rng)}, {0, 0}, 100, hits);
        found += hits.size();
    }
    state.counters["hits/pick"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_PressPickAmong10000Colliders)->Unit(benchmark::kMicrosecond);

// A press curve of five keys, evaluated at spread times.
void BM_CurveEvaluation(benchmark::State& state) {
    AnimationCurve curve(
        {{0, 0, 0, 2}, {0.25f, 0.8f, 1, 1}, {0.5f, 1, 0, 0}, {0.75f, 0.6f, -1, -1}, {1, 0, -2, 0}});
    float t = 0, sum = 0;
    for (auto _ : state) {
        sum += curve.Evaluate(t);
        t += 0.0137f;
        if (t > 1.1f) t = -0.05f;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CurveEvaluation)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
