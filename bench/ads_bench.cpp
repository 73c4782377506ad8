// Figures for ads and analytics: the main thread's cost of raising an analytics event and an
// attribution event through the game's managers, and a frame of the game with the banner, the
// medium rectangle and an interstitial on screen (time and heap allocations per frame).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/core/scene_object.h"
#include "engine/services/build_settings.h"
#include "engine/services/services.h"
#include "engine/testing/testing.h"
#include "engine/ui/ui_rect.h"
#include "game/core/ads/max_manager.h"
#include "game/core/analytics/appsflyer_event_register.h"
#include "game/core/analytics/firebase_manager.h"
#include "game/core/data/game_data.h"
#include "game/load/run_start.h"
#include "support/alloc_counter.h"
#include "support/frame_timer.h"

using namespace engine;
namespace es = engine::services;

namespace {

// A shipped run of the game's core on a screen with only the game canvas, its services settled:
// analytics ready, the ads loaded and the banner up.
class Run {
  public:
    explicit Run(const std::string& settings = "{}") : h(Options()) {
        game::GameData::SetInstance(nullptr);
        engine::ReadContext ctx("bench settings");
        es::ServicesSystem::Current()->UseSettings(
            es::ReadServiceSettingsJson(nlohmann::json::parse(settings), ctx));
        h.LoadScene("Load");  // a shipped app makes its core in the loading scene (here an empty one)
        game::BeforeFirstScene({false, "Game"});
        h.LoadScene("Game");
        for (int i = 0; i < 600 && !(game::FirebaseManager::Instance()->IsReady() && Ready()); ++i) {
            h.Step();
            std::this_thread::yield();  // the dependency check answers on the worker thread
        }
        h.Step(4);
        // The writer thread has the events so far on disk: its work is not the frames'.
        es::ServicesSystem::Current()->Events().Flush();
    }
    ~Run() { game::GameData::SetInstance(nullptr); }

    testing::HarnessOptions Options() {
        scratch.Write("scenes/Load.json", R"({ "objects": [] })");
        scratch.Write(
            "scenes/Game.json",
            R"({ "objects": [ { "template": "templates/ui/GameCanvas.json", "name": "Canvas" } ] })");
        testing::HarnessOptions o;
        o.contentDirs = {scratch.Path(), TRINKIT_SOURCE_CONTENT};
        o.openStore = false;
        return o;
    }
    bool Ready() {
        return es::ServicesSystem::Current()->Mediation().IsInterstitialReady(
            es::BuildSettings::Get().interstitialAdUnitId);
    }
    // The frame's events handed to the writer, as the end of every frame does.
    void EndFrame() { es::ServicesSystem::Current()->Events().EndFrame(); }

    testing::TempDir scratch;
    testing::Harness h;
};

// One analytics event with parameters, sent at once (analytics is ready); every 60 events the
// frame's batch goes to the writer, as at the end of a frame.
void BM_RaiseAnAnalyticsEvent(benchmark::State& state) {
    Run run;
    game::FirebaseManager& analytics = *game::FirebaseManager::Instance();
    int n = 0;
    for (auto _ : state) {
        analytics.level_complete(0, 4, 37);
        if (++n % 60 == 0) run.EndFrame();
    }
    state.counters["ready"] = analytics.IsReady() ? 1 : 0;
    state.counters["queued"] = double(analytics.CachedEvents().size());
}
BENCHMARK(BM_RaiseAnAnalyticsEvent)->Unit(benchmark::kMicrosecond);

void BM_RaiseAnAttributionEvent(benchmark::State& state) {
    Run run;
    int n = 0;
    for (auto _ : state) {
        game::AppsflyerEventRegister::af_level_achieved(0, 4);
        if (++n % 60 == 0) run.EndFrame();
    }
}
BENCHMARK(BM_RaiseAnAttributionEvent)->Unit(benchmark::kMicrosecond);

// The ad-revenue report of one paid impression: the "ad_impression" event and the connector's
// report, as every revenue notification makes them.
void BM_ReportAnImpression(benchmark::State& state) {
    Run run;
    game::MaxManager& ads = *game::MaxManager::Instance();
    es::AdInfo info{es::BuildSettings::Get().bannerAdUnitId, "BANNER", "Trinkit Test Ads", "", "", 0.0004};
    int n = 0;
    for (auto _ : state) {
        ads.LogAdRevenuePaid(info);
        if (++n % 60 == 0) run.EndFrame();
    }
}
BENCHMARK(BM_ReportAnImpression)->Unit(benchmark::kMicrosecond);

// Frames with the banner, the medium rectangle and an interstitial up, once the ads have loaded
// and paid (views that never refresh and an interstitial that stays, so that nothing is due).
void BM_FrameWithAdsOnScreen(benchmark::State& state) {
    Run run(R"({ "mediation": { "interstitial": { "duration": 1000000, "closeAfter": 1000000 },
                                "banner": { "refresh": 0 }, "mrec": { "refresh": 0 } } })");
    game::MaxManager& ads = *game::MaxManager::Instance();
    auto& point = SceneObject::Create("MRec point")->AddComponent<UIRect>();
    ads.ShowMRec(point, game::AnchorsType::Center);
    ads.ShowInterstitial("popup_win_next", nullptr);
    run.h.Step(120);
    es::ServicesSystem::Current()->Events().Flush();  // the show's events written, off the frames
    bench::TimeFrames(state, run.h, 0);
    auto* s = es::ServicesSystem::Current();
    state.counters["views"] = double(s->Screen().Views().size());
    state.counters["fullScreen"] = s->Screen().FullScreen() ? 1 : 0;
}
BENCHMARK(BM_FrameWithAdsOnScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
