// End to end: full-screen ads over a level as a player meets them, headless through `trinkit`
// with input scripts: taps that come as an ad goes, the app sent to the background under a
// rewarded ad, and a reward raised twice. Each run is a development run in the second level,
// whose hint button starts a rewarded ad when the stock is empty; runs are judged by the record
// they saved, the log and the attribution events.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/trinkit_runner.h"
#include "engine/testing/testing.h"

namespace {

using e2e::Quote;

// Quick ads: the rewarded ad grants its reward after 1 s and closes by itself after 3 s.
constexpr const char* kQuickAds = R"({ "type": "ServiceSettings",
  "mediation": { "initLatency": 0.1,
                 "interstitial": { "loadLatency": 0.2 },
                 "rewarded": { "loadLatency": 0.2, "closeAfter": 1, "duration": 3 } },
  "appOpen": { "initLatency": 0.1, "loadLatency": 0.2 } })";

class FullScreenAds : public ::testing::Test {
  protected:
    // Plays the script in the second level with an empty hint stock; `services` over kQuickAds.
    e2e::Result Play(const std::string& script, const std::string& services = "{}") {
        nlohmann::json s = nlohmann::json::parse(kQuickAds);
        s.merge_patch(nlohmann::json::parse(services));
        auto settings = dir.Write("services.json", s.dump());
        EXPECT_EQ(e2e::RunTrinkit("prefs set GameData "
                                  "'{\"CurrentLevelIndex\":1,\"SelectedLevelIndex\":1,\"HintAmount\":0}'" + dd)
                      .code,
                  0);
        e2e::Result r = e2e::RunTrinkit("--headless --dev --verbose --scene Game --services " + Quote(settings) +
                                        " --script " + Quote(dir.Write("play.txt", script)) + dd);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    nlohmann::json Record() {
        return nlohmann::json::parse(e2e::RunTrinkit("prefs get GameData" + dd).output, nullptr, false);
    }
    std::vector<std::string> Attribution() {
        std::vector<std::string> out;
        e2e::Result r = e2e::RunTrinkit("events --json --service attribution" + dd);
        for (const auto& e : nlohmann::json::parse(r.output)) {
            std::string name = e["name"];
            if (!name.ends_with("_api_called")) out.push_back(name);
        }
        return out;
    }

    engine::testing::TempDir dir;
    std::string dd = " --data-dir " + Quote(dir.Path() / "data");
};

// The rewarded ad refills the stock to one hint and closes by itself while the player taps at the
// hint button: the taps on the ad are the ad's, and those just after it went reach nothing, so the
// hint is not spent. A tap a moment later is the game's again.
TEST_F(FullScreenAds, TapsAsAnAdClosesByItselfDoNotReachTheButtonBelow) {
    const std::string start = "wait 2\ntap-object GameCanvas/Panel/ButtonHint\nwait 2.9\n";
    std::string taps;
    for (int i = 0; i < 5; ++i) taps += "tap-object GameCanvas/Panel/ButtonHint\n";
    Play(start + taps + "wait 1\nquit\n");
    EXPECT_EQ(Record()["HintAmount"], 1);
    EXPECT_EQ(Attribution(), (std::vector<std::string>{"af_rewarded_ad_eligible", "af_rewarded_displayed",
                                                       "af_rewarded_ad_completed"}));

    Play(start + "wait 0.4\ntap-object GameCanvas/Panel/ButtonHint\nwait 1\nquit\n");
    EXPECT_EQ(Record()["HintAmount"], 0);  // the hint from the refill, spent
}

// Sent to the background and back after its reward, with the rewarded ad still up, the game
// shows no app-open ad over it; after the ad has closed, the next return shows one.
TEST_F(FullScreenAds, NoAppOpenAdIsTriedOverARewardedAdAfterItsReward) {
    e2e::Result r = Play(
        "wait 2\ntap-object GameCanvas/Panel/ButtonHint\nwait 1.5\npause\nwait 0.2\nresume\nwait 2\n"
        "pause\nwait 0.2\nresume\nwait 0.5\nquit\n");
    size_t first = r.output.find("App state changed to: Foreground");
    ASSERT_NE(first, std::string::npos) << r.output;
    size_t second = r.output.find("App state changed to: Foreground", first + 1);
    ASSERT_NE(second, std::string::npos) << r.output;
    size_t shown = r.output.find("Show app open ad");
    ASSERT_NE(shown, std::string::npos) << r.output;
    EXPECT_GT(shown, second) << r.output;
    EXPECT_EQ(Record()["HintAmount"], 1);
}

// A network that raises the reward twice for one ad, or only once the ad has closed: the hint
// is refilled and the completion sent once.
TEST_F(FullScreenAds, ARewardRaisedTwiceOrAfterTheAdClosedCountsOnce) {
    for (const char* grant : {"twice", "late"}) {
        SCOPED_TRACE(grant);
        Play("wait 2\ntap-object GameCanvas/Panel/ButtonHint\nwait 4\nquit\n",
             std::string(R"({ "mediation": { "rewarded": { "rewardGranted": [")") + grant + R"("] } } })");
        EXPECT_EQ(Record()["HintAmount"], 1);
        EXPECT_EQ(Attribution(), (std::vector<std::string>{"af_rewarded_ad_eligible", "af_rewarded_displayed",
                                                           "af_rewarded_ad_completed"}));
    }
}

}  // namespace
