// Figures for the gameplay: one frame of a level with 200 items and 20 running result
// sequences, loading a level (its configuration and the copy of its template), and the heap
// allocations of an idle frame of a loaded level.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <tuple>

#include "engine/content/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/testing/testing.h"
#include "engine/tween/tween_system.h"
#include "game/core/config_manager.h"
#include "game/core/data/game_data.h"
#include "game/gameplay/interactable/player.h"
#include "game/gameplay/level_config.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/result/result_sequence.h"
#include "game/load/run_start.h"
#include "support/alloc_counter.h"
#include "support/frame_timer.h"

using namespace engine;
using nlohmann::json;

namespace {

json Sprite(const char* file, int order) {
    return {{"type", "SpriteRenderer"}, {"sprite", std::string("sprites/") + file}, {"sortingOrder", order}};
}

json Call(const std::string& target, const std::string& call) {
    return {{"target", target}, {"call", call}};
}

// A level of 200 items (draggables, receivers, clickables and their item bar), 4 looping frame
// animations, and 20 sequences of tweening results; with `running` each sequence starts itself
// again from its last result, so that they keep running.
json LevelTemplate(bool running) {
    json children = json::array();
    json bar = {
        {"name", "item"}, {"components", {{{"type", "SpriteHorizontalGroup"}}}}, {"children", json::array()}};
    for (int i = 0; i < 4; ++i)
        bar["children"].push_back(
            {{"name", "slot" + std::to_string(i)},
             {"active", false},
             {"components",
              {Sprite("dot.svg", 1), {{"type", "SpriteHorizontalElement"}, {"group", "item"}}}}});
    children.push_back(bar);
    for (int i = 0; i < 196; ++i) {
        std::string name = "item" + std::to_string(i);
        json components = {Sprite("square.svg", i % 7), {{"type", "BoxCollider2D"}}};
        switch (i % 3) {
            case 0:
                components.push_back(
                    {{"type", "Draggable"},
                     {"id", i % 5},
                     {"onReachReceiver",
                      {{{"target", name}, {"call", "SceneObject.SetActive"}, {"args", {false}}}}}});
                break;
            case 1:
                components.push_back(
                    {{"type", "Receiver"},
                     {"id", i % 5},
                     {"onReceived", {Call("seq" + std::to_string(i % 20), "ResultSequence.Happen")}}});
                break;
            default:
                components.push_back(
                    {{"type", "Clickable"},
                     {"onClick", {Call("seq" + std::to_string(i % 20), "ResultSequence.Happen")}}});
        }
        children.push_back({{"name", name},
                            {"transform", {{"position", {(i % 14) * 0.4 - 2.6, (i / 14) * 0.8 - 5.5, 0}}}},
                            {"components", components}});
    }
    for (int i = 0; i < 4; ++i)
        children.push_back({{"name", "anim" + std::to_string(i)},
                            {"components",
                             {Sprite("square.svg", 0),
                              {{"type", "SpriteAnimation"},
                               {"interval", 0.1 + 0.05 * i},
                               {"sprites", {"sprites/square.svg", "sprites/bar.svg", "sprites/dot.svg"}}}}}});
    for (int i = 0; i < 20; ++i) {
        std::string name = "seq" + std::to_string(i);
        std::string subject = "item" + std::to_string(i * 9);
        json results = {
            {{"type", "Rotate"}, {"duration", 0.4}, {"endValue", {0, 0, 360}}, {"transform", subject}},
            {{"type", "Scale"}, {"duration", 0.3}, {"endScale", {1.2, 1.2, 1}}, {"transform", subject}},
            {{"type", "FadeSpriteRenderer"},
             {"duration", 0.3},
             {"from", 1},
             {"to", 0.5},
             {"spriteRenderer", subject}},
            {{"type", "MoveTransform"},
             {"interval", 0.1 + 0.01 * i},
             {"destination", {0, 0, 0}},
             {"transform", subject}}};
        if (running)
            results.push_back(
                {{"type", "CallbackResult"}, {"onHappen", {Call(name, "ResultSequence.Happen")}}});
        children.push_back(
            {{"name", name}, {"components", {{{"type", "ResultSequence"}, {"results", results}}}}});
    }
    return {{"name", "BenchLevel"}, {"components", {{{"type", "Ingame.Level"}}}}, {"children", children}};
}

// A content folder with the level as Chapter 1/Level_1 and its three pictures.
class LevelContent {
  public:
    explicit LevelContent(bool running) {
        dir.Write("templates/bench/level.json", LevelTemplate(running).dump());
        for (auto [file, w, h] : {std::tuple{"square", 100, 100}, {"bar", 200, 100}, {"dot", 50, 50}})
            dir.Write(std::string("sprites/") + file + ".svg",
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
                          "\" height=\"" + std::to_string(h) +
                          "\"><rect width=\"100%\" height=\"100%\" fill=\"#4a90d9\"/></svg>");
        dir.Write("resources/Chapter 1/Level_1.json",
                  R"({ "type": "LevelConfig", "hint": "bench", "template": "templates/bench/level.json" })");
    }
    testing::HarnessOptions Options() const {
        testing::HarnessOptions o;
        o.openStore = false;
        o.contentDirs = {dir.Path(), TRINKIT_SOURCE_CONTENT};
        return o;
    }
    testing::TempDir dir;
};

// The game scene's camera, pointer input and managers without the start routine: the level is
// loaded by the benchmark.
game::LevelManager& Prepare(int32_t level = 0) {
    game::GameData::SetInstance(std::make_shared<game::GameData>());
    SceneObject::Create("config")->AddComponent<game::ConfigManager>().LevelAmount = {20, 15};
    SceneObject* camera = SceneObject::Create("camera");
    camera->GetTransform().SetPosition({0, 0, -10});
    camera->AddComponent<Camera>().orthographicSize = 6.4f;
    auto& player = SceneObject::Create("player")->AddComponent<game::Player>();
    player.mainCamera = camera->GetComponent<Camera>();
    auto& manager = SceneObject::Create("LevelManager")->AddComponent<game::LevelManager>();
    manager.player = &player;
    game::GameData::Instance()->SelectedLevelIndex = level;
    return manager;
}

void FrameOf200ItemsAnd20RunningSequences(benchmark::State& state, bool draw) {
    LevelContent content(true);
    testing::Harness h(content.Options());
    Prepare().LoadLevel();
    SceneObject* level = h.Find("BenchLevel");
    for (int i = 0; i < 20; ++i)
        level->GetTransform()
            .Find("seq" + std::to_string(i))
            ->Owner()
            .GetComponent<game::ResultSequence>()
            ->Happen();
    bench::TimeFrames(state, h, 30, draw);
    state.counters["tweens"] = double(h.GetEngine().FindSystem<TweenSystem>()->ActiveCount());
}
void BM_FrameOf200ItemsAnd20RunningSequences(benchmark::State& state) {
    FrameOf200ItemsAnd20RunningSequences(state, false);
}
BENCHMARK(BM_FrameOf200ItemsAnd20RunningSequences)->Unit(benchmark::kMicrosecond);
// The same frames drawn, as in a window.
void BM_DrawnFrameOf200ItemsAnd20RunningSequences(benchmark::State& state) {
    FrameOf200ItemsAnd20RunningSequences(state, true);
}
BENCHMARK(BM_DrawnFrameOf200ItemsAnd20RunningSequences)->Unit(benchmark::kMicrosecond);

// From the configuration on disk: reading it and the template, then copying it into the scene.
void LoadFromDisk(benchmark::State& state, testing::Harness& h, const std::string& root, int32_t level) {
    game::LevelManager& manager = Prepare(level);
    for (auto _ : state) {
        manager.LoadLevel();
        state.PauseTiming();
        DestroyImmediate(h.Find(root));
        Resources& resources = h.GetEngine().GetResources();
        resources.ClearCache();
        // The folder index is made once per run, not per level: rebuild it outside the timing.
        benchmark::DoNotOptimize(resources.LoadResource<game::LevelConfig>("Chapter 1/Level_0"));
        state.ResumeTiming();
    }
}

// The level of 200 items.
void BM_LoadLevelFromDisk(benchmark::State& state) {
    LevelContent content(false);
    testing::Harness h(content.Options());
    LoadFromDisk(state, h, "BenchLevel", 0);
}
BENCHMARK(BM_LoadLevelFromDisk)->Unit(benchmark::kMillisecond);

// The game's own second level, with its art.
void BM_LoadGameLevel2FromDisk(benchmark::State& state) {
    testing::HarnessOptions o;
    o.openStore = false;
    o.contentDirs = {TRINKIT_SOURCE_CONTENT};
    testing::Harness h(o);
    LoadFromDisk(state, h, "Level_2", 1);
}
BENCHMARK(BM_LoadGameLevel2FromDisk)->Unit(benchmark::kMillisecond);

// With the configuration already loaded in this run: the copy of the template.
void BM_LoadLevelAgain(benchmark::State& state) {
    LevelContent content(false);
    testing::Harness h(content.Options());
    game::LevelManager& manager = Prepare();
    manager.LoadLevel();
    DestroyImmediate(h.Find("BenchLevel"));
    for (auto _ : state) {
        manager.LoadLevel();
        state.PauseTiming();
        DestroyImmediate(h.Find("BenchLevel"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLevelAgain)->Unit(benchmark::kMillisecond);

// A loaded level that nobody touches: its animations loop, nothing else happens.
void BM_IdleFrameOfALoadedLevel(benchmark::State& state) {
    LevelContent content(false);
    testing::Harness h(content.Options());
    Prepare().LoadLevel();
    bench::TimeFrames(state, h, 30);
}
BENCHMARK(BM_IdleFrameOfALoadedLevel)->Unit(benchmark::kMicrosecond);

// The game itself, waiting on its first level: the game scene with its canvas and the core's
// managers, the level copied in (three seconds of frames to settle).
void BM_IdleFrameOfTheGameScene(benchmark::State& state) {
    testing::HarnessOptions o;
    o.openStore = false;
    o.contentDirs = {TRINKIT_SOURCE_CONTENT};
    testing::Harness h(o);
    game::BeforeFirstScene({true, "Game"});
    h.LoadScene("Game");
    bench::TimeFrames(state, h, 180);
}
BENCHMARK(BM_IdleFrameOfTheGameScene)->Unit(benchmark::kMicrosecond);

// The same, every frame drawn, as in a window.
void BM_DrawnFrameOfTheGameScene(benchmark::State& state) {
    testing::HarnessOptions o;
    o.openStore = false;
    o.contentDirs = {TRINKIT_SOURCE_CONTENT};
    testing::Harness h(o);
    game::BeforeFirstScene({true, "Game"});
    h.LoadScene("Game");
    bench::TimeFrames(state, h, 180, true);
}
BENCHMARK(BM_DrawnFrameOfTheGameScene)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
