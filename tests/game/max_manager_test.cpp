// The ad mediation manager on each implementation of the services: start-up and the banner's
// height, the interstitial capping, load retries with growing delays, rewarded outcomes, ads
// switched off, the revenue report and the medium rectangle's placement.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/services/build_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_rect.h"
#include "game/core/config_manager.h"
#include "game/core/game_manager.h"
#include "services_game_fixture.h"

namespace services_game_test {
namespace {

using engine::LogLevel;

const es::BuildSettings& Build() {
    return es::BuildSettings::Get();
}

// Quick ads that never fail unless a test says so.
constexpr const char* kQuick = R"({
  "mediation": { "initLatency": 0.1,
                 "interstitial": { "loadLatency": 0.2, "closeAfter": 1, "duration": 4, "revenue": 0.004 },
                 "rewarded": { "loadLatency": 0.2, "closeAfter": 1, "duration": 4 },
                 "banner": { "loadLatency": 0.1, "revenue": 0.0004 } },
  "analytics": { "dependencyDelay": 0.1 },
  "remoteConfig": { "fetchLatency": 0.1, "values": { "interstitial_capping": 15 } } })";

class MaxManagerTest : public EachServicesGameTest {
  protected:
    explicit MaxManagerTest(GameSetup s = {}) : EachServicesGameTest(s) {}

    void StartQuick(const std::string& more = "{}") {
        nlohmann::json settings = nlohmann::json::parse(kQuick);
        settings.merge_patch(nlohmann::json::parse(more));
        Use(settings.dump());
        Start();
        ASSERT_TRUE(StepUntil([this] { return Initialized(); }));
    }
    bool Initialized() { return Sdks().mediation.Configuration().isSuccessfullyInitialized; }
    bool InterstitialReady() { return Sdks().mediation.IsInterstitialReady(Build().interstitialAdUnitId); }
    bool RewardedReady() { return Sdks().mediation.IsRewardedAdReady(Build().rewardedAdUnitId); }
    int Loads(Format format) { return Driver().Loads(format); }
    bool ViewShown(Format format) { return Driver().ViewShown(format); }
    bool BlockerUp() { return Max().blocker->ActiveSelf(); }
    int Count(const std::string& service, const std::string& name) {
        int n = 0;
        for (const auto& r : Events(service)) n += r.name == name;
        return n;
    }
    // The view as the local services draw it.
    std::optional<es::AdViewOnScreen> View(Format format) {
        for (const auto& v : Services().Screen().Views())
            if (static_cast<int>(v.format) == static_cast<int>(format)) return v;
        return std::nullopt;
    }
};
EACH_SERVICES_BACKEND(MaxManagerTest);

class ShippedMaxManagerTest : public MaxManagerTest {
  protected:
    ShippedMaxManagerTest() : MaxManagerTest(GameSetup{.devRun = false}) {}
};
EACH_SERVICES_BACKEND(ShippedMaxManagerTest);

// On the local services alone: these look at the ads as the local services draw them.
class DrawnMaxManagerTest : public MaxManagerTest {};
INSTANTIATE_TEST_SUITE_P(Services, DrawnMaxManagerTest, ::testing::Values(Backend::Local), BackendName);

TEST_P(MaxManagerTest, StartUpLoadsTheFullScreenFormatsAndShowsTheBanner) {
    Use(kQuick);
    Start();
    Step(3);
    EXPECT_FALSE(Initialized());
    EXPECT_FALSE(ViewShown(Format::Banner));  // shown once the SDK has set it up
    ASSERT_TRUE(StepUntil([this] { return InterstitialReady() && RewardedReady(); }, 2));
    EXPECT_TRUE(ViewShown(Format::Banner));
    EXPECT_FALSE(ViewShown(Format::MRec));  // made hidden
    EXPECT_EQ(Loads(Format::MRec), 1);
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
    EXPECT_EQ(Log().Count(LogLevel::Warning), 0);
}

TEST_P(DrawnMaxManagerTest, TheBannerIsDrawnFilledAtTheBottomInItsColour) {
    Use(kQuick);
    Start();
    ASSERT_TRUE(StepUntil([this] { return InterstitialReady() && RewardedReady(); }, 2));
    auto banner = View(Format::Banner);
    ASSERT_TRUE(banner.has_value());
    EXPECT_TRUE(banner->filled);
    EXPECT_EQ(banner->background, engine::Color(0.2f, 0.22f, 0.35f, 1));
    EXPECT_FLOAT_EQ(banner->frame.y, 0);  // at the bottom of the screen
    EXPECT_FLOAT_EQ(banner->frame.height, Max().BannerHeightInPixels());
}

// As the boot will: ad mediation, app-open ads, analytics, then the ad-revenue connector, a frame
// apart; the attribution SDK is up from the start.
TEST_P(MaxManagerTest, TheServicesStartOneFrameApartInTheBootsOrder) {
    Use(kQuick);
    Start();
    EXPECT_TRUE(Driver().AttributionStarted());
    auto started = [this] {
        return std::vector<bool>{
            Max().BannerHeightInPixels() > 0, Log().ContainsSubstring("Initialize AdMob"),
            Log().ContainsSubstring("Initialize firebase"), Driver().AdRevenueStarted()};
    };
    EXPECT_EQ(started(), (std::vector<bool>{false, false, false, false}));
    for (int frame = 1; frame <= 4; ++frame) {
        Step();
        std::vector<bool> expected(4, false);
        for (int i = 0; i < frame; ++i) expected[static_cast<size_t>(i)] = true;
        EXPECT_EQ(started(), expected) << "frame " << frame;
    }
}

// The height is worked out once, when the manager starts: 50 units (90 on a tablet, or the
// adaptive height) times the screen density, and in canvas units through the canvas's scale.
// On the local services alone: their density and tablet rule follow the device, the fake's are
// fixed numbers.
TEST(MaxManagerBanner, TheHeightFollowsTheDeviceAndTheBannerKind) {
    struct Case {
        const char* what;
        int width, height;
        float dpi;
        bool adaptive;
        float pixels, canvasUnits;
    } cases[] = {
        {"phone", 1080, 1920, 420, false, 50 * 2.625f, 50 * 2.625f},
        // 1080 / 2.625 = 411 units wide: round(411 × 50 / 320) = 64.
        {"adaptive phone", 1080, 1920, 420, true, 64 * 2.625f, 64 * 2.625f},
        // 768 units across the narrow side make a tablet; the game's canvas fits its 1080 x 1920
        // whole, so 1920 units match the 2048 pixels of its height.
        {"tablet", 1536, 2048, 320, false, 90 * 2.0f, 180 * 1920.0f / 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServicesGame game(GameSetup{.screenWidth = c.width, .screenHeight = c.height});
        game.h->GetEngine().GetDevice().SetScreenDpi(c.dpi);
        game.Start();
        game.Max().isAdaptiveBanner = c.adaptive;
        game.Step(2);
        EXPECT_NEAR(game.Max().BannerHeightInPixels(), c.pixels, 1e-3);
        EXPECT_NEAR(game.Max().BannerHeight(), c.canvasUnits, 1e-3);
        ASSERT_TRUE(game.StepUntil([&] { return game.Services().Screen().Views().size() == 1; }, 3));
        EXPECT_NEAR(game.Services().Screen().Views()[0].frame.height, c.pixels, 1e-3);
    }
}

// The first request of a run shows at once; the next interstitial waits for the capping interval
// after it, and a request inside the interval finishes at once without an attribution event.
TEST_P(MaxManagerTest, TheCappingIntervalHoldsInterstitialsBackAfterAnyFullScreenAd) {
    StartQuick();
    ASSERT_TRUE(StepUntil([this] { return InterstitialReady(); }));
    EXPECT_FLOAT_EQ(Max().interstitialTimeCounter, -1);
    int finished = 0;
    Max().ShowInterstitial("popup_win_next", [&] { ++finished; });
    double shownAt = Now();
    EXPECT_EQ(finished, 0);  // it runs when the ad is displayed, not before
    EXPECT_TRUE(BlockerUp());
    EXPECT_TRUE(Max().IsShowingAds());
    EXPECT_FLOAT_EQ(Max().interstitialTimeCounter, 15);
    Step();
    EXPECT_EQ(finished, 1);  // displayed: the caller goes on while the ad is up
    EXPECT_FALSE(BlockerUp());
    EXPECT_EQ(FullScreen(), FullScreenAd::Interstitial);
    CloseFullScreen();
    Step();
    EXPECT_FALSE(Max().IsShowingAds());
    ASSERT_TRUE(StepUntil([this] { return InterstitialReady(); }));  // the next one loads at once

    StepSeconds(14.8 - (Now() - shownAt));
    Max().ShowInterstitial("popup_win_next", [&] { ++finished; });
    EXPECT_EQ(finished, 2);  // at once, within the interval
    EXPECT_FALSE(BlockerUp());
    EXPECT_EQ(Count("attribution", "af_inters_ad_eligible"), 1);
    StepSeconds(0.25);
    EXPECT_LE(Max().interstitialTimeCounter, 0);
    Max().ShowInterstitial("popup_win_next", [&] { ++finished; });
    Step();
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(Count("attribution", "af_inters_ad_eligible"), 2);
    EXPECT_EQ(Count("attribution", "af_inters_displayed"), 2);
    CloseFullScreen();

    // A rewarded ad restarts the interval too.
    ASSERT_TRUE(StepUntil(
        [this] { return RewardedReady() && InterstitialReady() && Max().interstitialTimeCounter <= 0; }));
    Max().ShowRewardedAd("button_hint", nullptr, nullptr);
    EXPECT_FLOAT_EQ(Max().interstitialTimeCounter, 15);
    CloseFullScreen();
    StepSeconds(2);
    Max().ShowInterstitial("popup_lose_restart", [&] { ++finished; });
    EXPECT_EQ(finished, 4);
    EXPECT_EQ(Count("attribution", "af_inters_ad_eligible"), 2);
}

// The remote configuration's value replaces the configured 15 seconds once it is applied.
TEST_P(MaxManagerTest, TheRemoteCappingReplacesTheConfiguredInterval) {
    StartQuick(R"({ "remoteConfig": { "values": { "interstitial_capping": 30 } } })");
    EXPECT_FLOAT_EQ(game::ConfigManager::Instance()->InterstitialCapping, 15);
    ASSERT_TRUE(StepUntil([] { return game::ConfigManager::Instance()->InterstitialCapping == 30; }, 5));
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "Apply remote config data"));
    ASSERT_TRUE(StepUntil([this] { return InterstitialReady(); }));
    Max().ShowInterstitial("popup_win_next", nullptr);
    EXPECT_FLOAT_EQ(Max().interstitialTimeCounter, 30);
}

// Each failure of a row waits 2 to the power of the failures so far (at most 6) before the next
// load; a load that fills starts the row again.
TEST_P(MaxManagerTest, FailedLoadsRetryAfterGrowingDelaysAndAFillStartsAgainAtTwoSeconds) {
    StartQuick(R"({ "mediation": { "interstitial": { "loadLatency": 0.25, "fill": ["no-fill"] } } })");
    std::vector<double> failedAt, loadedAt;
    auto sub = Sdks().mediation.Interstitial().loadFailed.Subscribe(
        [&](const std::string&, const es::ErrorInfo&) { failedAt.push_back(Now()); });
    int loads = Loads(Format::Interstitial);
    ASSERT_TRUE(StepUntil(
        [&] {
            if (int n = Loads(Format::Interstitial); n != loads) {
                loads = n;
                loadedAt.push_back(Now());
            }
            return loadedAt.size() == 8;
        },
        300));
    ASSERT_GE(failedAt.size(), 8u - 1);
    const double expected[] = {2, 4, 8, 16, 32, 64, 64, 64};
    for (size_t i = 0; i < loadedAt.size(); ++i)
        EXPECT_NEAR(loadedAt[i] - failedAt[i], expected[i], 1.0 / 30) << "after failure " << i + 1;
    EXPECT_EQ(Max().interstitialRetryAttempt, 8);

    // Two failures, a fill, then the ad is shown and the load after it fails: 2 s again, not 8.
    Use(std::string(R"({ "mediation": { "interstitial": { "loadLatency": 0.25, "closeAfter": 1,)") +
        R"( "fill": ["no-fill", "no-fill", "ok", "no-fill"] } } })");
    Max().interstitialTimeCounter = -1;
    failedAt.clear();
    loadedAt.clear();
    ASSERT_TRUE(StepUntil([&] { return InterstitialReady(); }, 200));
    EXPECT_EQ(Max().interstitialRetryAttempt, 0);
    Max().ShowInterstitial("popup_win_next", nullptr);
    CloseFullScreen();
    ASSERT_TRUE(StepUntil([&] { return Max().interstitialRetryAttempt == 1; }));
    double failed = Now();
    loads = Loads(Format::Interstitial);
    ASSERT_TRUE(StepUntil([&] { return Loads(Format::Interstitial) != loads; }));
    EXPECT_NEAR(Now() - failed, 2, 1.0 / 30);
}

// While ads do not fill, every show request loads once more, and each of those failures would
// start a back-off row of its own: one row per format keeps the loads to the schedule plus the
// requests' own.
TEST_P(MaxManagerTest, LoadsOutsideARetryWhileAdsDoNotFillKeepOneRetryPending) {
    StartQuick(R"({ "mediation": { "interstitial": { "loadLatency": 0.25, "fill": ["no-fill"] },
                                   "rewarded": { "loadLatency": 0.25, "fill": ["no-fill"] } } })");
    double start = Now();
    for (int request = 0; request < 10; ++request) {
        StepSeconds(5);
        Max().ShowInterstitial("popup_win_next", nullptr);
        Max().ShowRewardedAd("button_hint", nullptr, nullptr);
    }
    StepSeconds(640 - (Now() - start));
    // The start's load, then the row after its failure (2, 4, 8, 16, 32, then every 64 s: 14
    // retries in 640 s), and a load for each request made while no load was running.
    for (Format format : {Format::Interstitial, Format::Rewarded}) {
        SCOPED_TRACE(recording_services::FormatName(format));
        EXPECT_GE(Loads(format), 1 + 14);
        EXPECT_LE(Loads(format), 1 + 14 + 10);
    }
}

// An ad that waited past its time is no longer ready: the next request finds none, finishes at
// once and loads again, and the one after shows the new ad.
TEST_P(MaxManagerTest, AnAdThatExpiredAfterItLoadedIsLoadedAgain) {
    StartQuick(R"({ "mediation": { "interstitial": { "expireAfter": 3 } } })");
    ASSERT_TRUE(StepUntil([this] { return InterstitialReady(); }));
    int loads = Loads(Format::Interstitial);
    StepSeconds(3.1);
    EXPECT_FALSE(InterstitialReady());
    int finished = 0;
    Max().ShowInterstitial("popup_win_next", [&] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "Interstitial ad not ready"));
    EXPECT_EQ(Loads(Format::Interstitial), loads + 1);
    ASSERT_TRUE(StepUntil([this] { return InterstitialReady(); }));
    Max().ShowInterstitial("popup_win_next", [&] { ++finished; });
    Step();
    EXPECT_EQ(FullScreen(), FullScreenAd::Interstitial);
    EXPECT_EQ(finished, 2);
}

TEST_P(MaxManagerTest, ARewardedRequestWithNoAdReadyShowsTheNoticeAndFails) {
    StartQuick(R"({ "mediation": { "rewarded": { "loadLatency": 100 } } })");
    int success = 0, fail = 0;
    engine::SceneObject& notice = *Max().adNotLoadedYet;
    EXPECT_FALSE(notice.ActiveSelf());
    int loads = Loads(Format::Rewarded);
    Max().ShowRewardedAd(
        "button_hint", [&] { ++success; }, [&] { ++fail; });
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(success, 0);
    EXPECT_FALSE(BlockerUp());
    EXPECT_TRUE(Log().Contains(LogLevel::Warning, "Rewarded ad not ready"));
    EXPECT_EQ(Loads(Format::Rewarded), loads);  // one load at a time: the first still runs
    EXPECT_TRUE(notice.ActiveSelf());
    StepSeconds(1);
    // Asked again while it shows: it plays from its start.
    Max().ShowRewardedAd("button_hint", nullptr, nullptr);
    Step();
    EXPECT_LT(notice.GetComponent<engine::CanvasGroup>()->alpha, 0.2f);
    StepSeconds(1.5);
    EXPECT_TRUE(notice.ActiveSelf());
    EXPECT_FLOAT_EQ(notice.GetComponent<engine::CanvasGroup>()->alpha, 1);
    StepSeconds(1.5);
    EXPECT_FALSE(notice.ActiveSelf());
    EXPECT_EQ(Count("attribution", "af_rewarded_ad_eligible"), 2);
}

// A granted reward keeps the blocker up under the ad until the reward; a display failure gives
// the failure action and loads again. The analytics events carry the request's placement.
TEST_P(ShippedMaxManagerTest, RewardedAdsGrantOrFailWithTheirEvents) {
    StartQuick(R"({ "mediation": { "rewarded": { "displayFailure": ["ok", "fail"] } } })");
    ASSERT_TRUE(StepUntil([this] { return RewardedReady() && Firebase().IsReady(); }));
    int success = 0, fail = 0;
    Max().ShowRewardedAd(
        "button_hint", [&] { ++success; }, [&] { ++fail; });
    Step();
    EXPECT_EQ(FullScreen(), FullScreenAd::Rewarded);
    EXPECT_TRUE(BlockerUp());
    ASSERT_TRUE(StepUntil([&] { return success == 1; }, 2));
    EXPECT_FALSE(BlockerUp());
    EXPECT_TRUE(Max().IsShowingAds());  // up until it is hidden
    CloseFullScreen();
    Step();
    EXPECT_FALSE(Max().IsShowingAds());
    ASSERT_TRUE(StepUntil([this] { return RewardedReady(); }));
    int loads = Loads(Format::Rewarded);
    Max().ShowRewardedAd(
        "popup_lose_next", [&] { ++success; }, [&] { ++fail; });
    Step();
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(success, 1);
    EXPECT_FALSE(Max().isShowingRewardedAd);
    EXPECT_FALSE(BlockerUp());
    EXPECT_EQ(Loads(Format::Rewarded), loads + 1);

    std::vector<std::string> rewarded;
    for (const auto& r : Events())
        if (r.name.find("reward") != std::string::npos)
            rewarded.push_back(r.service + " " + r.name + " " + r.parameters.dump());
    EXPECT_EQ(
        rewarded,
        (std::vector<std::string>{
            "attribution af_rewarded_api_called {}",
            "attribution af_rewarded_ad_eligible {}",
            "attribution af_rewarded_displayed {}",
            R"(analytics ads_reward_show {"placement":"button_hint"})",
            "attribution af_rewarded_ad_completed {}",
            R"(analytics ads_reward_complete {"placement":"button_hint"})",
            "attribution af_rewarded_api_called {}",
            "attribution af_rewarded_ad_eligible {}",
            R"(analytics ads_reward_fail {"placement":"popup_lose_next","error":"The ad could not be displayed"})",
        }));
}

// A click on an interstitial goes to analytics after its show; a click on a rewarded ad is not
// reported.
TEST_P(ShippedMaxManagerTest, AClickOnAnInterstitialIsReportedToAnalytics) {
    StartQuick();
    ASSERT_TRUE(StepUntil([this] { return InterstitialReady() && RewardedReady() && Firebase().IsReady(); }));
    Max().ShowInterstitial("popup_win_next", nullptr);
    Step();
    ClickFullScreen();
    Step();
    CloseFullScreen();
    ASSERT_TRUE(StepUntil([this] { return !FullScreen() && RewardedReady(); }));
    Max().ShowRewardedAd("button_hint", nullptr, nullptr);
    Step();
    ASSERT_EQ(FullScreen(), FullScreenAd::Rewarded);
    ClickFullScreen();
    Step();
    std::vector<std::string> sent;
    for (const Row& r : Events("analytics"))
        if (r.name.find("click") != std::string::npos || r.name.find("show") != std::string::npos) sent.push_back(r.name);
    EXPECT_EQ(sent, (std::vector<std::string>{"ad_inter_show", "ad_inter_click", "ads_reward_show"}));
}

// A reward raised twice for one ad pays once; a reward that comes after the ad was hidden still
// pays, once. The next ad pays again.
TEST_P(ShippedMaxManagerTest, ARewardRaisedTwiceOrLatePaysOncePerShow) {
    StartQuick(R"({ "mediation": { "rewarded": { "rewardGranted": ["twice", "late", "twice"] } } })");
    ASSERT_TRUE(StepUntil([this] { return RewardedReady() && Firebase().IsReady(); }));
    int success = 0;
    for (int show = 1; show <= 3; ++show) {
        SCOPED_TRACE(show);
        ASSERT_TRUE(StepUntil([this] { return RewardedReady(); }));
        Max().ShowRewardedAd("button_hint", [&] { ++success; }, nullptr);
        CloseFullScreen();
        StepSeconds(0.5);
        EXPECT_EQ(success, show);
        EXPECT_EQ(Count("analytics", "ads_reward_complete"), show);
        EXPECT_EQ(Count("attribution", "af_rewarded_ad_completed"), show);
    }
    EXPECT_EQ(Log().Count(LogLevel::Warning, "The rewarded ad granted its reward again; it counts once"), 2);
}

// The game shows its rewarded ads without a placement, so the test ad names no reward: the one
// ad unit serves the hint and the lose popup's skip alike (the skip's ad said "earn 1 hint").
TEST_P(DrawnMaxManagerTest, TheRewardedTestAdNamesNoRewardThatIsNotItsPlacements) {
    StartQuick(R"({ "mediation": { "rewarded": { "placementRewards": { "button_hint": "1 hint" } } } })");
    for (const char* placement : {"popup_lose_next", "button_hint"}) {
        SCOPED_TRACE(placement);
        ASSERT_TRUE(StepUntil([this] { return RewardedReady(); }));
        Max().ShowRewardedAd(placement, nullptr, nullptr);
        auto ad = Services().Screen().FullScreen();
        ASSERT_TRUE(ad.has_value());
        EXPECT_EQ(ad->reward, "");
        CloseFullScreen();
        Step();
    }
}

// A second request before the first ad has finished takes over its actions: only the latest
// caller hears of the reward.
TEST_P(MaxManagerTest, ASecondRewardedRequestReplacesTheFirstOnesActions) {
    StartQuick();
    ASSERT_TRUE(StepUntil([this] { return RewardedReady(); }));
    int first = 0, second = 0, secondFailed = 0, hidden = 0, outside = 0;
    auto hiddenSub = Max().rewardedAdHidden.Subscribe([&] { ++hidden; });
    auto outsideSub = Max().rewardedAdReceivedReward.Subscribe([&] { ++outside; });
    Max().ShowRewardedAd(
        "button_hint", [&] { ++first; }, nullptr);
    Step();
    Max().ShowRewardedAd(
        "popup_lose_next", [&] { ++second; }, [&] { ++secondFailed; });
    EXPECT_EQ(secondFailed, 1);  // the one ad is on screen already
    CloseFullScreen();
    Step();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(outside, 0);  // replaced with everything else
    EXPECT_EQ(hidden, 1);   // never replaced
}

TEST_P(MaxManagerTest, WithAdsOffNothingShowsAndRequestsFinishAtOnce) {
    Use(kQuick);
    Start();
    game::GameManager::Instance()->IsEnableAds = false;
    ASSERT_TRUE(StepUntil([this] { return InterstitialReady() && RewardedReady(); }));  // loading goes on
    StepSeconds(1);
    EXPECT_FALSE(ViewShown(Format::Banner) || ViewShown(Format::MRec));
    int finished = 0, success = 0, fail = 0;
    Max().ShowInterstitial("popup_win_next", [&] { ++finished; });
    Max().ShowRewardedAd(
        "button_hint", [&] { ++success; }, [&] { ++fail; });
    EXPECT_EQ((std::vector<int>{finished, success, fail}), (std::vector<int>{1, 1, 0}));
    auto& rt = engine::SceneObject::Create("Point")->AddComponent<engine::UIRect>();
    Max().ShowMRec(rt, game::AnchorsType::Center);
    Max().ShowBanner();
    Step();
    EXPECT_FALSE(FullScreen().has_value());
    EXPECT_FALSE(ViewShown(Format::Banner) || ViewShown(Format::MRec));
    EXPECT_FALSE(BlockerUp());
    EXPECT_EQ(Count("attribution", "af_inters_ad_eligible") + Count("attribution", "af_rewarded_ad_eligible"),
              0);
}

// Every paid impression goes to analytics and to the ad-revenue report with the same figures.
TEST_P(ShippedMaxManagerTest, RevenueIsReportedToBothServicesWithTheSameFigures) {
    StartQuick();
    ASSERT_TRUE(StepUntil(
        [this] { return InterstitialReady() && Firebase().IsReady() && ViewShown(Format::Banner); }));
    Step(4);  // the ad-revenue connector starts a frame after analytics
    Max().ShowInterstitial("popup_win_next", nullptr);
    Step(2);
    std::vector<Row> impressions = Events("analytics"), reports = Events("ad-revenue");
    std::erase_if(impressions, [](const Row& r) { return r.name != "ad_impression"; });
    ASSERT_EQ(impressions.size(), 2u);
    ASSERT_EQ(reports.size(), 2u);
    struct Expected {
        const char* format;
        const char* unit;
        double revenue;
        const char* text;
    } expected[] = {{"BANNER", "[banner ad unit]", 0.0004, "0.0004"},
                    {"INTER", "[interstitial ad unit]", 0.004, "0.004"}};
    for (size_t i = 0; i < 2; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.format);
        nlohmann::ordered_json params = {{"ad_platform", "appLovin"},
                                         {"ad_format", e.format},
                                         {"country_code", "US"},
                                         {"ad_unit_name", e.unit},
                                         {"ad_source", "Trinkit Test Ads"},
                                         {"placement", ""},
                                         {"value", e.revenue},
                                         {"currency", "USD"}};
        EXPECT_EQ(impressions[i].parameters, params);
        nlohmann::ordered_json report = {{"monetizationNetwork", "applovin_max"},
                                         {"mediationNetwork", "EngineMediation"},
                                         {"revenue", e.revenue},
                                         {"currency", "USD"},
                                         {"additional",
                                          {{"ad_platform", "appLovin"},
                                           {"ad_source", "Trinkit Test Ads"},
                                           {"ad_unit_name", e.unit},
                                           {"ad_format", e.format},
                                           {"placement", ""},
                                           {"value", e.text},
                                           {"currency", "USD"}}}};
        EXPECT_EQ(reports[i].parameters, report);
    }
    EXPECT_TRUE(Log().Contains(LogLevel::Info, "Interstitial revenue paid"));
}

// With more than one network in a format's waterfall, the impression and the revenue report name
// the network that filled: the second, when the first has none.
TEST_P(ShippedMaxManagerTest, TheRevenueReportNamesTheNetworkOfTheWaterfallThatFilled) {
    StartQuick(R"({ "mediation": { "interstitial": { "network": "First Net", "waterfall": ["Second Net", "Third Net"],
                                                     "fill": ["no-fill", "ok"] } } })");
    ASSERT_TRUE(StepUntil([this] { return InterstitialReady() && Firebase().IsReady(); }));
    Step(4);  // the ad-revenue connector starts a frame after analytics
    Max().ShowInterstitial("popup_win_next", nullptr);
    Step(2);
    std::vector<std::string> sources;
    for (const Row& r : Events("analytics"))
        if (r.name == "ad_impression" && r.parameters["ad_format"] == "INTER") sources.push_back(r.parameters["ad_source"]);
    for (const Row& r : Events("ad-revenue"))
        if (r.parameters["additional"]["ad_format"] == "INTER")
            sources.push_back(r.parameters["additional"]["ad_source"]);
    EXPECT_EQ(sources, (std::vector<std::string>{"Second Net", "Second Net"}));
}

// The medium rectangle's centre falls on the rectangle's anchored position, measured from the
// canvas point its vertical anchor names.
TEST_P(DrawnMaxManagerTest, TheMediumRectangleIsCentredOnTheGivenRectangle) {
    StartQuick();
    Step();
    auto& rt = engine::SceneObject::Create("Point")->AddComponent<engine::UIRect>();
    struct Case {
        game::AnchorsType anchors;
        engine::Vec2 at;
        engine::Vec2 centre;  // in screen pixels from the bottom-left (the canvas scale is 1 here)
    } cases[] = {
        {game::AnchorsType::Center, {0, 0}, {540, 960}},
        {game::AnchorsType::Center, {-100, 250}, {440, 1210}},
        {game::AnchorsType::Top, {0, -400}, {540, 1520}},
        {game::AnchorsType::Bottom, {200, 500}, {740, 500}},
    };
    for (const Case& c : cases) {
        rt.SetAnchoredPosition(c.at);
        Max().ShowMRec(rt, c.anchors);
        auto mrec = View(Format::MRec);
        ASSERT_TRUE(mrec.has_value());
        EXPECT_NEAR(mrec->creative.Center().x, c.centre.x, 0.01f) << c.at.x << ", " << c.at.y;
        EXPECT_NEAR(mrec->creative.Center().y, c.centre.y, 0.01f) << c.at.x << ", " << c.at.y;
        EXPECT_NEAR(mrec->creative.width, 300 * 2.625f, 0.01f);
    }
    // The cheat panel's placement: the top-left corner in density-independent units.
    Max().ShowMRec(10, 20);
    EXPECT_NEAR(View(Format::MRec)->creative.x, 10 * 2.625f, 0.01f);
    EXPECT_NEAR(View(Format::MRec)->creative.Max().y, 1920 - 20 * 2.625f, 0.01f);
    Max().HideMRec();
    EXPECT_FALSE(View(Format::MRec).has_value());
}

// A phone that rotates or folds, a window resized: the medium rectangle stays centred on its
// rectangle and the banner's height (which the level's item bar sits on) follows the density, at
// every change of the screen's size and not only at start.
TEST_P(DrawnMaxManagerTest, TheMediumRectangleAndTheBannerFollowEveryChangeOfTheScreensSize) {
    StartQuick();
    ASSERT_TRUE(StepUntil([this] { return View(Format::Banner).has_value(); }));
    auto& rt = engine::SceneObject::Create("Point")->AddComponent<engine::UIRect>();
    rt.SetAnchoredPosition({0, 0});
    Max().ShowMRec(rt, game::AnchorsType::Center);
    for (engine::Vec2 size : {engine::Vec2{540, 1200}, engine::Vec2{800, 600}, engine::Vec2{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        h->GetEngine().GetDevice().SetScreenSize(static_cast<int>(size.x), static_cast<int>(size.y));
        Step(2);
        auto mrec = View(Format::MRec);
        ASSERT_TRUE(mrec.has_value());
        EXPECT_NEAR(mrec->creative.Center().x, size.x / 2, 0.5f);
        EXPECT_NEAR(mrec->creative.Center().y, size.y / 2, 0.5f);
        float density = Services().Mediation().GetScreenDensity();
        EXPECT_NEAR(Max().BannerHeightInPixels(), 50 * density, 1e-3);
        EXPECT_NEAR(View(Format::Banner)->frame.height, Max().BannerHeightInPixels(), 1e-3);
    }
}

TEST_P(MaxManagerTest, ThePrivacyOptionIsRequiredInAGdprRegion) {
    StartQuick(R"({ "mediation": { "consentGeography": "gdpr" } })");
    EXPECT_TRUE(Max().IsPrivacyOptionRequired());
    Max().LoadAndShowCmpFlow();
    EXPECT_TRUE(Driver().ConsentDialogShown());
}

}  // namespace
}  // namespace services_game_test
