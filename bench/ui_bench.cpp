// Figures for the UI of the game: heap allocations of a button click after the first, and the
// time to open a popup that this scene has already loaded.
#include <benchmark/benchmark.h>

#include "engine/audio/audio.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/testing.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_button.h"
#include "game/core/audio/audio_manager.h"
#include "game/core/data/game_data.h"
#include "game/load/run_start.h"
#include "game/ui/base/ui_manager.h"
#include "game/ui/button/button_click.h"
#include "game/ui/popups/popup_collect_item.h"
#include "support/alloc_counter.h"

using namespace engine;

namespace {

// A development run's core and the game screen's canvas, from the game's own content.
class Screen {
  public:
    Screen() : h(Options()) {
        scratch.Write(
            "scenes/Game.json",
            R"({ "objects": [ { "template": "templates/ui/GameCanvas.json", "name": "Canvas" } ] })");
        game::BeforeFirstScene({true, "Game"});
        h.LoadScene("Game");
        h.Step(2);
    }
    testing::HarnessOptions Options() {
        testing::HarnessOptions o;
        o.contentDirs = {scratch.Path(), TRINKIT_SOURCE_CONTENT};
        o.devRun = true;
        o.openStore = false;
        return o;
    }
    // A button with click feedback under the canvas.
    UIButton& Button(bool playSound) {
        std::string json = R"({ "name": "Button", "components": [ { "type": "UIRect" }, { "type": "UIImage" },
            { "type": "UIButton", "onClick": [ { "target": ".", "call": "ButtonClick.OnClick" } ] },
            { "type": "ButtonClick", "config": "resources/ButtonClickConfig.json", "playSound": )" +
                           std::string(playSound ? "true" : "false") + " } ] }";
        return *h.Spawn(json)->GetComponent<UIButton>();
    }

    testing::TempDir scratch;
    testing::Harness h;
};

// Clicks through the button's click list, as a tap does, a frame apart; counts what the clicks
// themselves allocate (the frames are not counted).
void MeasureClicks(benchmark::State& state, bool playSound) {
    Screen screen;
    engine::AudioSystem::Current()->SetRecording(false);
    UIButton& button = screen.Button(playSound);
    button.Click();  // the first click makes the press tween
    screen.h.Step();
    long long allocations = 0, clicks = 0;
    for (auto _ : state) {
        long long before = bench::Allocations();
        button.Click();
        allocations += bench::Allocations() - before;
        ++clicks;
        state.PauseTiming();
        screen.h.Step();
        state.ResumeTiming();
    }
    state.counters["allocs/click"] = double(allocations) / double(clicks);
}

void BM_ButtonClickPressOnly(benchmark::State& state) {
    MeasureClicks(state, false);
}
BENCHMARK(BM_ButtonClickPressOnly);

// With the click sound, played as in a game run: the headless output's record of what it played
// is for tests and is switched off here, as a window's mixer output keeps none.
void BM_ButtonClickWithSound(benchmark::State& state) {
    MeasureClicks(state, true);
}
BENCHMARK(BM_ButtonClickWithSound);

// Opens a popup that this scene has loaded already: shown, brought to front, its entry animation
// and the popup sound started (and for the item popup its picture sized and its close scheduled).
// The close and the frames between are not timed.
void MeasureOpen(benchmark::State& state, game::PopupId id) {
    Screen screen;
    game::UIManager* ui = game::UIManager::Instance();
    game::ItemConfig item{Sprite::Make(300, 200), {}};
    std::any args = item;
    ui->OpenPopup(id, args);  // loads it
    ui->Popup(id)->Close();
    for (auto _ : state) {
        ui->OpenPopup(id, args);
        state.PauseTiming();
        screen.h.Step();
        ui->Popup(id)->Close();
        screen.h.Step();
        state.ResumeTiming();
    }
}

void BM_OpenLoadedPopupCollectItem(benchmark::State& state) {
    MeasureOpen(state, game::PopupId::CollectItem);
}
BENCHMARK(BM_OpenLoadedPopupCollectItem)->Unit(benchmark::kMicrosecond);

void BM_OpenLoadedPopupInternet(benchmark::State& state) {
    MeasureOpen(state, game::PopupId::Internet);
}
BENCHMARK(BM_OpenLoadedPopupInternet)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
