// The seam between the game and the outside services: the game's managers run against a second
// implementation of the services' interfaces, a recording fake installed through the composition
// root, and make the calls and handle the notifications as they do on the local services. Here the
// calls themselves; the game's service suites run on both implementations.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/services/services.h"
#include "game/core/config_manager.h"
#include "recording_services.h"
#include "services_game_fixture.h"

namespace services_game_test {
namespace {

using recording_services::RecordingServices;

class RecordingServicesTest : public ServicesGameTest {
  protected:
    explicit RecordingServicesTest(bool devRun = true)
        : ServicesGameTest(GameSetup{.devRun = devRun, .backend = Backend::Fake}) {
        // Every answer at the next frame boundary.
        Use(R"({ "mediation": { "initLatency": 0, "interstitial": { "loadLatency": 0 }, "rewarded": { "loadLatency": 0 },
                                "banner": { "loadLatency": 0 }, "mrec": { "loadLatency": 0 } },
                 "appOpen": { "initLatency": 0, "loadLatency": 0, "fill": 0 },
                 "analytics": { "dependencyDelay": 0 }, "remoteConfig": { "fetchLatency": 0 } })");
    }
    RecordingServices& Fake() { return *RecordingServices::Current(); }
    void StepWithWorker(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(Fake().WaitForWorker());
            Step();
            ASSERT_TRUE(Fake().WaitForWorker());
        }
    }
    std::vector<std::string> Calls(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& c : Fake().calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
};

class ShippedRecordingServicesTest : public RecordingServicesTest {
  protected:
    ShippedRecordingServicesTest() : RecordingServicesTest(false) {}
};

TEST_F(RecordingServicesTest, TheCompositionRootsChoiceIsTheOnlyServicesTheGameReaches) {
    Start();
    StepWithWorker(6);
    EXPECT_EQ(es::ServicesSystem::Current(), nullptr);  // no local services in this run
    EXPECT_EQ(Calls("mediation"),
              (std::vector<std::string>{"mediation SetSdkKey", "mediation InitializeSdk", "mediation LoadInterstitial",
                                        "mediation LoadRewardedAd", "mediation CreateBanner",
                                        "mediation SetBannerBackgroundColor", "mediation CreateMRec",
                                        "mediation ShowBanner"}));
    EXPECT_EQ(Calls("app-open"), (std::vector<std::string>{"app-open SetRaiseAdEventsOnMainThread",
                                                           "app-open Initialize", "app-open Load"}));
    EXPECT_EQ(Fake().Count("attribution StartSdk"), 1u);
    EXPECT_EQ(Fake().Count("ad-revenue Start"), 1u);
    EXPECT_EQ(Fake().Count("attribution af_inters_api_called"), 1u);
    EXPECT_EQ(Fake().Count("attribution af_rewarded_api_called"), 1u);
}

// The rewarded flow on the fake: the reward raised twice pays once, the ad shows until hidden,
// and hiding it loads the next one.
TEST_F(RecordingServicesTest, ARewardedAdPaysOnceAndShowsUntilItIsHidden) {
    Start();
    ASSERT_TRUE(StepUntil([this] { return Fake().IsRewardedAdReady(""); }, 2));
    int success = 0;
    Max().ShowRewardedAd("button_hint", [&] { ++success; }, nullptr);
    StepWithWorker();
    Fake().Reward(2);
    EXPECT_EQ(success, 1);
    EXPECT_TRUE(Max().IsShowingAds());
    Fake().HideRewarded();
    EXPECT_FALSE(Max().IsShowingAds());
    EXPECT_EQ(Fake().Count("attribution af_rewarded_ad_completed"), 1u);
    EXPECT_EQ(Fake().Count("mediation LoadRewardedAd"), 2u);
    int rewardedRevenue = 0;
    for (const Row& r : Events("ad-revenue")) rewardedRevenue += r.parameters["additional"]["ad_format"] == "REWARDED";
    EXPECT_EQ(rewardedRevenue, 1);
}

// A shipped run's analytics on the fake: events raised before the dependency check are sent in
// their order once it is through, and the remote configuration's capping applies.
TEST_F(ShippedRecordingServicesTest, EarlyEventsAreSentInOrderAndTheRemoteCappingApplies) {
    Use(R"({ "analytics": { "dependencyDelay": 0 },
             "remoteConfig": { "fetchLatency": 0, "values": { "interstitial_capping": 40 } } })");
    Start();
    Firebase().level_start(0, 2);
    Firebase().level_fail(0, 2, 1);
    ASSERT_TRUE(StepUntil(
        [this] {
            EXPECT_TRUE(Fake().WaitForWorker());
            return game::ConfigManager::Instance()->InterstitialCapping == 40;
        },
        3));
    std::vector<std::string> events = Calls("analytics level_");
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "analytics level_start chapter=1 level=3");
    EXPECT_EQ(events[1], "analytics level_fail chapter=1 level=3 failcount=1");
    EXPECT_EQ(Fake().Count("remote FetchAsync"), 1u);
}

}  // namespace
}  // namespace services_game_test
