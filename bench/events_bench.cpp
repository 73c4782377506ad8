// Figures for the events database: what recording an event costs the main thread (the writer
// thread writes the frame's events meanwhile), through the analytics and attribution services as
// the game calls them. The goal is 20 µs of main-thread time per event at the most.
#include <benchmark/benchmark.h>

#include "engine/services/services.h"
#include "engine/testing/testing.h"

using namespace engine;

namespace {

// Main-thread seconds per event ("1.2u" is 1.2 µs).
void ReportPerEvent(benchmark::State& state, int64_t events) {
    state.SetItemsProcessed(events);
    state.counters["main_s_per_event"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A frame of `range(0)` ad impressions with their eight parameters, then the hand-over to the writer.
void BM_AnalyticsEventsPerFrame(benchmark::State& state) {
    testing::Harness h;
    auto& services = *services::ServicesSystem::Current();
    services::AnalyticsService& analytics = services.Analytics();
    analytics.DefaultInstance();
    const auto perFrame = state.range(0);
    const std::string& unit = services::BuildSettings::Get().interstitialAdUnitId;
    int64_t events = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < perFrame; ++i) {
            analytics.LogEvent("ad_impression", {{"ad_platform", "appPlatform"},
                                                 {"ad_format", "INTER"},
                                                 {"country_code", "US"},
                                                 {"ad_unit_name", unit},
                                                 {"ad_source", "Trinkit Test Ads"},
                                                 {"placement", ""},
                                                 {"value", 0.0015},
                                                 {"currency", "USD"}});
        }
        services.Events().EndFrame();
        events += perFrame;
    }
    ReportPerEvent(state, events);
    services.Events().Flush();  // after the timed loop: the writer's own time is not the main thread's
}
BENCHMARK(BM_AnalyticsEventsPerFrame)->Arg(1)->Arg(10)->Arg(100)->Iterations(2000)->UseRealTime();

// Attribution events with a few text values.
void BM_AttributionEventsPerFrame(benchmark::State& state) {
    testing::Harness h;
    auto& services = *services::ServicesSystem::Current();
    const auto& b = services::BuildSettings::Get();
    services.Attribution().InitSdk(b.attributionDevKey, b.attributionAppId);
    services.Attribution().StartSdk();
    int64_t events = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            services.Attribution().SendEvent("af_level_achieved", {{"af_level", "12"}, {"af_score", "3"}});
        services.Events().EndFrame();
        events += 10;
    }
    ReportPerEvent(state, events);
    services.Events().Flush();  // after the timed loop: the writer's own time is not the main thread's
}
BENCHMARK(BM_AttributionEventsPerFrame)->Iterations(2000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
