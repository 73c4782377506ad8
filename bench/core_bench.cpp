// Figures for the engine core: template copies, per-frame updates, waiting routines, saving and
// loading the record, and heap allocations in a frame that creates nothing.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/content/content.h"
#include "engine/content/record_json.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "engine/runtime/engine.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"
#include "game/core/data/data_manager.h"
#include "support/alloc_counter.h"
#include "support/frame_timer.h"

using namespace engine;

namespace {

// The update is one multiply and one add, so a frame of many of these mostly measures the cost of
// calling them. The partner reference gives the template copy a link between objects to deal with.
class Spinner : public Component {
public:
    float angle = 0;
    float speed = 1;
    Ref<Transform> partner;
    void OnUpdate() override { angle += speed * 0.016f; }
};
// Runs during static initialization, before any benchmark, so the template's JSON can name the
// type BenchSpinner. Only speed and partner are registered; angle is plain running state.
static TypeRegistration<Spinner> spinnerType("BenchSpinner", [](auto& t) {
    t.Field("speed", &Spinner::speed);
    t.Field("partner", &Spinner::partner);
});

class Waiter : public Component {
public:
    // Never finishes: each time the wait ends it waits again, so the number of waiting routines
    // stays the same however long the benchmark runs.
    static Routine Loop(float seconds) {
        for (;;) co_await WaitSeconds(seconds);
    }
};

// A template of 200 objects (a root with 199 children in small groups), each with a sprite
// renderer and a component that refers to a sibling.
std::string BigTemplate() {
    nlohmann::json root = {{"name", "root"}, {"children", nlohmann::json::array()}};
    for (int g = 0; g < 40; ++g) {
        nlohmann::json group = {{"name", "g" + std::to_string(g)}, {"children", nlohmann::json::array()}};
        // The last group is one short to land on 200: 1 root + 40 groups + 39 * 4 + 3 = 159
        // leaves.
        int kids = g == 39 ? 3 : 4;
        for (int k = 0; k < kids; ++k) {
            // The nested braces become JSON by shape: lists of pairs that start with a string turn
            // into objects, others into arrays. So position is an array of three numbers and
            // components an array of two objects. Each partner names the group its leaf sits in,
            // g0 for the leaves of the first.
            group["children"].push_back(
                {{"name", "k" + std::to_string(k)},
                 {"transform", {{"position", {k, g, 0}}}},
                 {"components",
                  {{{"type", "SpriteRenderer"}, {"sortingOrder", k}},
                   {{"type", "BenchSpinner"}, {"speed", 2}, {"partner", "g" + std::to_string(g)}}}}});
        }
        root["children"].push_back(group);
    }
    return root.dump();
}

// The template is parsed and built once, before the loop; only Instantiate is timed.
void BM_CopyTemplateOf200Objects(benchmark::State& state) {
    testing::Harness h;
    ReadContext ctx("bench");
    auto t = ContentBuilder::BuildTemplate(nlohmann::json::parse(BigTemplate()), ctx, &h.GetEngine().GetResources());
    int count = 0;
    t->Root().GetTransform();
    // A std::function because the lambda calls itself by name. It counts the root too, so the
    // objects counter should read 200 and shows if the template came out smaller.
    std::function<void(Transform&)> countAll = [&](Transform& tr) {
        ++count;
        for (size_t i = 0; i < tr.ChildCount(); ++i) countAll(*tr.GetChild(i));
    };
    countAll(t->Root().GetTransform());
    for (auto _ : state) {
        SceneObject* copy = Instantiate(*t);
        benchmark::DoNotOptimize(copy);
        // Each copy is destroyed at once but off the clock. Left alive, the copies would pile up
        // and later iterations would run in an ever larger world.
        state.PauseTiming();
        DestroyImmediate(copy);
        state.ResumeTiming();
    }
    state.counters["objects"] = count;
}
BENCHMARK(BM_CopyTemplateOf200Objects)->Unit(benchmark::kMillisecond);

void BM_FrameOf10000Updates(benchmark::State& state) {
    testing::Harness h;
    for (int i = 0; i < 10000; ++i) SceneObject::Create("o")->AddComponent<Spinner>();
    bench::TimeFrames(state, h);
}
BENCHMARK(BM_FrameOf10000Updates)->Unit(benchmark::kMillisecond);

void BM_FrameWith1000WaitingRoutines(benchmark::State& state) {
    testing::Harness h;
    SceneObject* o = SceneObject::Create("host");
    Waiter& w = o->AddComponent<Waiter>();
    // The waits run from 0.5 s to 1.499 s in steps of a millisecond, so the routines don't all
    // wake in the same frame and most frames find nearly all of them still waiting.
    for (int i = 0; i < 1000; ++i) w.StartRoutine(Waiter::Loop(0.5f + 0.001f * static_cast<float>(i)));
    bench::TimeFrames(state, h);
}
BENCHMARK(BM_FrameWith1000WaitingRoutines)->Unit(benchmark::kMicrosecond);

void BM_SaveRecord(benchmark::State& state) {
    testing::Harness h;
    auto& m = SceneObject::Create("core")->AddComponent<game::DataManager>();
    m.LoadData();
    int n = 0;
    for (auto _ : state) {
        game::GameData::Instance()->FailCount = ++n;  // a real change each time
        m.SaveData();
    }
}
BENCHMARK(BM_SaveRecord)->Unit(benchmark::kMillisecond);

void BM_LoadRecord(benchmark::State& state) {
    testing::Harness h;
    {
        // Saves a record first, so that the loop has a stored text to read back.
        auto& m = SceneObject::Create("core")->AddComponent<game::DataManager>();
        m.LoadData();
        m.SaveData();
    }
    for (auto _ : state) {
        // A fresh run: open the store from the device and build the record from its text.
        std::string error;
        // Opening the store is inside the timed loop on purpose: the figure covers the open, the
        // read of the text and the parse into a new record.
        auto store = KeyValueStore::Open(h.DataDir() / "prefs.db", &error);
        game::GameData record;
        auto result = RecordFromJson(record, store->GetString("GameData"));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_LoadRecord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
