// End to end: a headless development run of `trinkit` that plays and wins the first level with
// its ads up, and the events database it leaves: the attribution and ad-revenue events, in order
// and with their values, and no analytics event.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/trinkit_runner.h"
#include "engine/services/event_store.h"
#include "engine/testing/testing.h"

namespace {

namespace es = engine::services;

TEST(AdsEventsRun, ADevelopmentRunThatWinsTheFirstLevelKeepsAttributionAndRevenueOnly) {
    engine::testing::TempDir dir;
    // Two seconds for the ads to load and the banner to pay, then the lamp that wins the level.
    auto script = dir.Write("play.txt", "wait 2\ntap-object Level_1/lamp\nwait 2\nquit\n");
    e2e::Result r = e2e::RunTrinkit("--headless --dev --scene Game --data-dir " +
                                    e2e::Quote(dir.Path() / "data") + " --script " + e2e::Quote(script));
    EXPECT_EQ(r.code, 0) << r.output;
    // The services start in the boot's order.
    size_t admob = r.output.find("Initialize AdMob"), firebase = r.output.find("Initialize firebase");
    ASSERT_NE(admob, std::string::npos) << r.output;
    ASSERT_NE(firebase, std::string::npos) << r.output;
    EXPECT_LT(admob, firebase);

    es::EventQueryResult events = es::QueryEvents(dir.Path() / "data" / "events.db", {});
    ASSERT_EQ(events.status, es::EventQueryResult::Status::Ok) << events.message;
    std::vector<std::string> rows;
    for (const auto& e : events.rows) rows.push_back(e.service + " " + e.name + " " + e.parameters);
    nlohmann::ordered_json banner = {{"monetizationNetwork", "applovin_max"},
                                     {"mediationNetwork", "EngineMediation"},
                                     {"revenue", 0.0004},
                                     {"currency", "USD"},
                                     {"additional",
                                      {{"ad_platform", "appLovin"},
                                       {"ad_source", "Trinkit Test Ads"},
                                       {"ad_unit_name", "[banner ad unit]"},
                                       {"ad_format", "BANNER"},
                                       {"placement", ""},
                                       {"value", "0.0004"},
                                       {"currency", "USD"}}}};
    // The win popup shows the medium rectangle, which pays too.
    nlohmann::ordered_json mrec = banner;
    mrec["revenue"] = 0.001;
    mrec["additional"]["ad_unit_name"] = "[medium rectangle ad unit]";
    mrec["additional"]["ad_format"] = "MREC";
    mrec["additional"]["value"] = "0.001";
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "ad-revenue ad_revenue " + banner.dump(),
                        "attribution af_inters_api_called {}",
                        "attribution af_rewarded_api_called {}",
                        "attribution af_level_achieved_0_0 {}",
                        "ad-revenue ad_revenue " + mrec.dump(),
                    }))
        << r.output;
}

// Back from the background, a development run shows the app-open ad it holds; its revenue goes
// only to the log, never to the events, and closing it asks for the next one.
TEST(AdsEventsRun, ComingBackToTheForegroundShowsAnAppOpenAdWhoseRevenueStaysInTheLog) {
    engine::testing::TempDir dir;
    std::string dd = " --data-dir " + e2e::Quote(dir.Path() / "data");
    ASSERT_EQ(
        e2e::RunTrinkit("prefs set GameData '{\"CurrentLevelIndex\":3,\"SelectedLevelIndex\":3}'" + dd).code,
        0);
    auto script =
        dir.Write("play.txt", "wait 2\npause\nwait 0.5\nresume\nwait 2\nad close\nwait 0.5\nquit\n");
    e2e::Result r = e2e::RunTrinkit("--headless --dev --scene Game --script " + e2e::Quote(script) + dd);
    EXPECT_EQ(r.code, 0) << r.output;
    size_t at = 0;
    for (const char* line :
         {"App open ad loaded with response: ", "App state changed to: Background",
          "App state changed to: Foreground", "Show app open ad", "App open ad paid 3000 USD.",
          "App open ad full screen content closed.", "Load app open ad"}) {
        size_t found = r.output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << r.output;
        at = found;
    }
    es::EventQueryResult events = es::QueryEvents(dir.Path() / "data" / "events.db", {});
    ASSERT_EQ(events.status, es::EventQueryResult::Status::Ok) << events.message;
    std::vector<std::string> rows;
    for (const auto& e : events.rows)
        rows.push_back(e.service + " " + e.name + " " +
                       nlohmann::json::parse(e.parameters)
                           .value("additional", nlohmann::json::object())
                           .value("ad_format", ""));
    // The banner's revenue and the two full-screen loads; nothing of the app-open ad.
    EXPECT_EQ(rows,
              (std::vector<std::string>{"ad-revenue ad_revenue BANNER", "attribution af_inters_api_called ",
                                        "attribution af_rewarded_api_called "}));
}

}  // namespace
