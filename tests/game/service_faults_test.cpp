// What the game does when the outside services misbehave as real ones do: a rewarded ad closed
// before its reward, a connection that drops and comes back, analytics past the service's limits,
// the player's consent answer kept on the device.
#include <gtest/gtest.h>

#include "engine/services/build_settings.h"
#include "engine/store/kv_store.h"
#include "game/core/config_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/base/ui_manager.h"
#include "services_game_fixture.h"

namespace services_game_test {
namespace {

using engine::LogLevel;

// Quick ads that never fail unless a test says so.
constexpr const char* kQuickAds = R"({
  "mediation": { "initLatency": 0.1,
                 "interstitial": { "loadLatency": 0.2, "closeAfter": 1, "duration": 4 },
                 "rewarded": { "loadLatency": 0.2, "closeAfter": 3, "duration": 6 },
                 "banner": { "loadLatency": 0.1 }, "mrec": { "loadLatency": 0.1 } },
  "analytics": { "dependencyDelay": 0.1 },
  "remoteConfig": { "fetchLatency": 0.1 } })";

class ServiceFaults : public ServicesGameTest {
  protected:
    ServiceFaults() : ServicesGameTest(GameSetup{.devRun = false}) {}

    // The quick ads with `more` over them.
    void UseQuick(const std::string& more) {
        nlohmann::json settings = nlohmann::json::parse(kQuickAds);
        settings.merge_patch(nlohmann::json::parse(more));
        Use(settings.dump());
    }
    // Starts the run with the quick ads and `more` over them, and waits for the mediation and
    // analytics to be up.
    void StartWith(const std::string& more = "{}") {
        UseQuick(more);
        Start();
        ASSERT_TRUE(StepUntil([this] { return Services().Mediation().IsInitialized() && Firebase().IsReady(); }));
    }
    const es::BuildSettings& Build() { return es::BuildSettings::Get(); }
    bool InterstitialReady() { return Services().Mediation().IsInterstitialReady(Build().interstitialAdUnitId); }
    bool RewardedReady() { return Services().Mediation().IsRewardedAdReady(Build().rewardedAdUnitId); }
    int Loads(es::AdFormat format) {
        for (const auto& e : Services().Mediation().DebuggerEntries())
            if (e.format == format) return e.loads;
        return 0;
    }
    int Count(const std::string& service, const std::string& name) {
        int n = 0;
        for (const auto& r : Events(service)) n += r.name == name;
        return n;
    }
};

// The player closes a rewarded ad as soon as its close button shows, before the countdown ends:
// no reward, the success action does not run, the ad's close path does (the blocker goes, the
// next ad loads, the app-open ads may show again), and no completion is counted.
TEST_F(ServiceFaults, ARewardedAdClosedBeforeItsRewardPaysNothing) {
    StartWith(R"({ "mediation": { "rewarded": { "earlyCloseAfter": 1 } } })");
    ASSERT_TRUE(StepUntil([this] { return RewardedReady(); }));
    int success = 0, fail = 0, hidden = 0;
    engine::Subscription onHidden = Max().rewardedAdHidden.Subscribe([&] { ++hidden; });
    Max().ShowRewardedAd("button_hint", [&] { ++success; }, [&] { ++fail; });
    Step();
    ASSERT_EQ(FullScreen(), es::FullScreenAdKind::Rewarded);
    StepSeconds(0.5);
    EXPECT_FALSE(Services().Screen().Close());  // no close button yet
    StepSeconds(0.6);
    int loads = Loads(es::AdFormat::Rewarded);
    ASSERT_TRUE(Services().Screen().Close());
    StepSeconds(4);  // past the countdown the ad no longer has
    EXPECT_EQ(success, 0);
    EXPECT_EQ(fail, 0);  // the failure action is for an ad that is missing or fails to display
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(Max().IsShowingAds());
    EXPECT_FALSE(Max().blocker->ActiveSelf());
    EXPECT_EQ(Loads(es::AdFormat::Rewarded), loads + 1);
    EXPECT_EQ(Count("analytics", "ads_reward_show"), 1);
    EXPECT_EQ(Count("analytics", "ads_reward_complete"), 0);
    EXPECT_EQ(Count("attribution", "af_rewarded_displayed"), 1);
    EXPECT_EQ(Count("attribution", "af_rewarded_ad_completed"), 0);

    // Watched to the end, the next one pays as usual.
    ASSERT_TRUE(StepUntil([this] { return RewardedReady(); }));
    Max().ShowRewardedAd("button_hint", [&] { ++success; }, [&] { ++fail; });
    ASSERT_TRUE(StepUntil([&] { return success == 1; }, 4));
    EXPECT_EQ(Count("analytics", "ads_reward_complete"), 1);
}

// The game's events past the analytics service's limits (lowered here so that the game's own
// events reach them): the display failure's message is cut and the impression keeps its first
// parameters, each with a warning naming the event; the game goes on as it would.
TEST_F(ServiceFaults, TheGamesEventsPastTheAnalyticsLimitsAreCutWithAWarning) {
    StartWith(R"({ "mediation": { "rewarded": { "displayFailure": ["fail"] } },
                   "analytics": { "textValueLength": 6, "parameterCount": 3 } })");
    ASSERT_TRUE(StepUntil([this] { return RewardedReady(); }));
    int fail = 0;
    Max().ShowRewardedAd("popup_lose_next", nullptr, [&] { ++fail; });
    Step();
    EXPECT_EQ(fail, 1);
    std::vector<Row> failed, impressions;
    for (const Row& r : Events("analytics")) {
        if (r.name == "ads_reward_fail") failed.push_back(r);
        if (r.name == "ad_impression") impressions.push_back(r);
    }
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].parameters.dump(), R"({"placement":"popup_","error":"The ad"})");
    EXPECT_TRUE(Log().ContainsSubstring(
        "Analytics: event 'ads_reward_fail': the text of parameter 'error' is 29 characters long, more than 6"));
    ASSERT_FALSE(impressions.empty());  // the banner's
    EXPECT_EQ(impressions[0].parameters.size(), 3u);
    EXPECT_TRUE(Log().ContainsSubstring("Analytics: event 'ad_impression' has more than 3 parameters; the last"));
}

// The connection drops for twelve seconds (the services' settings) while the player plays: the
// game shows its notice, an interstitial it held still shows, the loads after it fail with the
// SDK's no-network error and retry on the game's growing delays, the banner pays nothing, and
// every event the game raises meanwhile reaches the events database only once the connection is
// back, in the order raised. A second loss and return sends none of them again.
TEST_F(ServiceFaults, ADroppedConnectionHoldsTheGamesEventsUntilItIsBack) {
    StartWith(R"({ "mediation": { "banner": { "refresh": 2 } } })");
    ASSERT_TRUE(StepUntil([this] { return InterstitialReady() && Count("ad-revenue", "ad_revenue") > 0; }));
    UseQuick(R"({ "mediation": { "banner": { "refresh": 2 } },
                  "network": { "drops": [ { "at": )" + std::to_string(Services().GetScheduler().Now() + 0.5) +
             R"(, "for": 12 } ] } })");
    ASSERT_TRUE(StepUntil([] { return !game::GameManager::IsInternetAvailable(); }, 1));
    Step();
    EXPECT_TRUE(game::UIManager::Instance()->IsPopupOpen(game::PopupId::Internet));
    const size_t before = Events().size();
    const int bannerPaid = Count("ad-revenue", "ad_revenue");

    int finished = 0;
    Max().ShowInterstitial("popup_win_next", [&] { ++finished; });  // loaded before the drop
    CloseFullScreen();
    EXPECT_EQ(finished, 1);
    int loads = Loads(es::AdFormat::Interstitial);
    StepSeconds(7);  // the load as it is hidden, then retries 2 and 4 s after each failure
    EXPECT_EQ(Loads(es::AdFormat::Interstitial), loads + 3);
    EXPECT_EQ(Max().interstitialRetryAttempt, 3);
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "Services: no connection: ads do not fill and events wait until it is back"));
    EXPECT_EQ(Events().size(), before);
    EXPECT_EQ(Services().Unsent().Waiting(), 5u);

    ASSERT_TRUE(StepUntil([] { return game::GameManager::IsInternetAvailable(); }, 6));
    Step();
    EXPECT_FALSE(game::UIManager::Instance()->IsPopupOpen(game::PopupId::Internet));
    std::vector<Row> rows = Events();
    ASSERT_GE(rows.size(), before + 5);
    std::vector<Row> sent(rows.begin() + static_cast<std::ptrdiff_t>(before),
                          rows.begin() + static_cast<std::ptrdiff_t>(before + 5));
    EXPECT_EQ(Names(sent), (std::vector<std::string>{"attribution af_inters_ad_eligible", "attribution af_inters_displayed",
                                                     "analytics ad_inter_show", "analytics ad_impression",
                                                     "ad-revenue ad_revenue"}));
    EXPECT_EQ(Count("ad-revenue", "ad_revenue"), bannerPaid + 1);  // the interstitial's; no banner's while offline

    // Lost and back again: nothing that was sent goes again.
    h->GetEngine().GetDevice().SetNetworkOverride(false);
    StepSeconds(1);
    h->GetEngine().GetDevice().SetNetworkOverride(true);
    StepSeconds(1);
    EXPECT_EQ(Count("attribution", "af_inters_displayed"), 1);
    EXPECT_EQ(Count("analytics", "ad_inter_show"), 1);
}

constexpr const char* kAskAtStart =
    R"({ "mediation": { "consentGeography": "gdpr", "consentFlowAtStart": true } })";

// A first run in the consent region: the SDK asks before it completes its start, so no ad loads
// and no banner shows until the player answers; the answer is kept on the device at once. Asked
// again later (the game's consent re-prompt), the new answer replaces it.
TEST_F(ServiceFaults, TheFirstRunAsksForConsentBeforeTheAdsStartAndKeepsTheAnswer) {
    UseQuick(kAskAtStart);
    Start();
    StepSeconds(2);
    es::MediationService& mediation = Services().Mediation();
    EXPECT_FALSE(mediation.IsInitialized());
    EXPECT_TRUE(mediation.Cmp().IsDialogShown());
    EXPECT_TRUE(Services().Screen().Views().empty());
    EXPECT_EQ(Loads(es::AdFormat::Interstitial), 0);
    std::string why;
    ASSERT_TRUE(Services().Overlay().Answer(es::ConsentChoice::Reject, why)) << why;
    EXPECT_EQ(h->GetEngine().Prefs().Get(es::kConsentKey), "false");
    ASSERT_TRUE(StepUntil([&] { return mediation.IsInitialized() && !Services().Screen().Views().empty(); }, 2));
    EXPECT_EQ(mediation.Cmp().HasUserConsent(), false);

    Max().LoadAndShowCmpFlow();
    Step();
    ASSERT_TRUE(mediation.Cmp().IsDialogShown());
    ASSERT_TRUE(Services().Overlay().Answer(es::ConsentChoice::Accept, why)) << why;
    EXPECT_EQ(mediation.Cmp().HasUserConsent(), true);
    EXPECT_EQ(h->GetEngine().Prefs().Get(es::kConsentKey), "true");
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "Mediation: the player changed the consent answer: consent given"));
}

// A later run finds the answer on the device: the SDK starts with it and asks nothing; an answer
// that is not one is asked again.
TEST(ServiceFaultsConsent, ALaterRunStartsWithTheKeptConsentAnswer) {
    struct Case {
        const char* kept;
        bool asked;
        std::optional<bool> consent;
    } cases[] = {{"true", false, true}, {"false", false, false}, {"maybe", true, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        ServicesGame run(GameSetup{.devRun = false});
        run.h->GetEngine().Prefs().Set(es::kConsentKey, c.kept);
        nlohmann::json settings = nlohmann::json::parse(kQuickAds);
        settings.merge_patch(nlohmann::json::parse(kAskAtStart));
        run.Use(settings.dump());
        run.Start();
        run.StepSeconds(1);
        es::MediationService& mediation = run.Services().Mediation();
        EXPECT_EQ(mediation.Cmp().IsDialogShown(), c.asked);
        EXPECT_EQ(mediation.IsInitialized(), !c.asked);
        EXPECT_EQ(mediation.Cmp().HasUserConsent(), c.consent);
    }
}

}  // namespace
}  // namespace services_game_test
