// Analytics and remote configuration through the game's FirebaseManager on each implementation
// of the services:
// the queue of early events, the silence of development runs, the dependency check and the fetch
// failing, and the impression record and attribution events the services receive.
#include <gtest/gtest.h>

#include <limits>

#include "engine/device/device.h"
#include "engine/runtime/engine.h"
#include "game/core/analytics/appsflyer_event_register.h"
#include "game/core/analytics/impression_data.h"
#include "game/core/analytics/number_culture.h"
#include "game/core/config_manager.h"
#include "game/core/game_manager.h"
#include "services_game_fixture.h"

namespace services_game_test {
namespace {

using engine::LogLevel;

// Ads that stay quiet for the length of a test, so that only the events raised here appear.
constexpr const char* kQuietAds =
    R"({ "mediation": { "initLatency": 1000 }, "appOpen": { "initLatency": 1000 },
  "analytics": { "dependencyDelay": 0.5 }, "remoteConfig": { "fetchLatency": 0.2,
  "values": { "interstitial_capping": 25 } } })";

class AnalyticsTest : public EachServicesGameTest {
  protected:
    explicit AnalyticsTest(bool devRun = false) : EachServicesGameTest(GameSetup{.devRun = devRun}) {}

    // Events of every kind of path, raised before analytics is ready.
    void RaiseEarly() {
        // Of the six calls only the three events with parameters are kept for later: level_start,
        // ads_reward_offer and level_fail. Tests count on that number and on this order.
        game::FirebaseManager& f = Firebase();
        // Chapter and level are counted from zero here and sent as text counted from one: (0, 2)
        // goes out as chapter "1", level "3".
        f.level_start(0, 2);
        f.ad_inter_load();         // parameterless: dropped while not ready
        f.level_checkpoint(0, 2);  // the same
        f.ads_reward_offer("gameplay_hint");
        f.SetUserProperty("player_kind", "new");  // dropped too
        f.level_fail(0, 2, 1);
    }
    std::vector<std::string> Analytics() {
        // One line for each record, the name followed by its parameters as JSON, so a single
        // comparison covers names, values and the order of sending.
        std::vector<std::string> out;
        for (const auto& r : Events("analytics")) out.push_back(r.name + " " + r.parameters.dump());
        return out;
    }
};

EACH_SERVICES_BACKEND(AnalyticsTest);

class DevAnalyticsTest : public AnalyticsTest {
  protected:
    DevAnalyticsTest() : AnalyticsTest(true) {}
};
EACH_SERVICES_BACKEND(DevAnalyticsTest);

TEST_P(AnalyticsTest, EarlyEventsAreSentInTheirOrderOnceReadyAndParameterlessOnesAreDropped) {
    Use(kQuietAds);
    Start();
    RaiseEarly();
    EXPECT_EQ(Firebase().CachedEvents().size(), 3u);
    ASSERT_TRUE(StepUntil([this] { return Firebase().IsReady(); }, 2));
    Step();  // the routine drains the queue in the frame after the flag is set, at the latest
    EXPECT_TRUE(Firebase().CachedEvents().empty());
    EXPECT_EQ(Analytics(), (std::vector<std::string>{
                               R"(level_start {"chapter":"1","level":"3"})",
                               R"(ads_reward_offer {"placement":"gameplay_hint"})",
                               R"(level_fail {"chapter":"1","level":"3","failcount":"1"})",
                           }));
    // Once ready, every kind goes out at once.
    Firebase().level_checkpoint(0, 2);
    Firebase().ad_inter_fail("No fill");
    Firebase().level_complete(1, 4, 37);
    std::vector<std::string> all = Analytics();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(all.begin() + 3, all.end()),
              (std::vector<std::string>{"checkpoint_0_2 {}", R"(ad_inter_fail {"error":"No fill"})",
                                        R"(level_complete {"chapter":"2","level":"5","timeplayed":"37"})"}));
    EXPECT_EQ(Log().Count(LogLevel::Warning), 0);
}

TEST_P(DevAnalyticsTest, ADevelopmentRunSendsNoAnalyticsButStillAppliesTheRemoteConfiguration) {
    Use(kQuietAds);
    Start();
    RaiseEarly();
    EXPECT_TRUE(Firebase().CachedEvents().empty());
    ASSERT_TRUE(StepUntil([] { return game::ConfigManager::Instance()->InterstitialCapping == 25; }, 3));
    EXPECT_TRUE(Firebase().IsReady());
    RaiseEarly();
    Firebase().LogAdRevenuePaid(game::ImpressionData("appLovin", "BANNER", "US", "unit", "net", "", 0.001));
    Step(2);
    EXPECT_TRUE(Events("analytics").empty());
    EXPECT_TRUE(Events("user-property").empty());
}

TEST_P(AnalyticsTest, WithoutItsDependenciesAnalyticsNeverBecomesReadyAndFetchesNothing) {
    Use(R"({ "mediation": { "initLatency": 1000 }, "analytics": { "dependencyStatus": "unavailable-updating",
             "dependencyDelay": 0.1 }, "remoteConfig": { "values": { "interstitial_capping": 40 } } })");
    Start();
    RaiseEarly();
    StepSeconds(3);
    EXPECT_FALSE(Firebase().IsReady());
    EXPECT_TRUE(
        Log().Contains(LogLevel::Error, "Could not resolve all Firebase dependencies: UnavailableUpdating"));
    EXPECT_FALSE(Log().ContainsSubstring("Fetch remote config data"));
    EXPECT_EQ(Firebase().CachedEvents().size(), 3u);  // kept, never sent
    EXPECT_TRUE(Events("analytics").empty());
    EXPECT_FLOAT_EQ(game::ConfigManager::Instance()->InterstitialCapping, 15);
}

TEST_P(AnalyticsTest, TheFetchIsAppliedOnSuccessAndLeavesTheCappingAloneOnFailure) {
    engine::DateTime fetchedAt{1714572207000000, 7200};
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "succeeding");
        ServicesGame game(GameSetup{.devRun = false, .backend = GetParam()});
        game.h->GetEngine().GetDevice().PinLocalNow(fetchedAt);
        game.Use(std::string(
                     R"({ "mediation": { "initLatency": 1000 }, "analytics": { "dependencyDelay": 0.1 },)") +
                 R"( "remoteConfig": { "fetchLatency": 0.3, "fetchFailure": )" + (fails ? "true" : "false") +
                 R"(, "values": { "interstitial_capping": 30 } } })");
        game.Start();
        game.StepSeconds(2);
        EXPECT_EQ(game.Log().Count(LogLevel::Info, "Fetch remote config data"), 1);
        if (fails) {
            EXPECT_TRUE(game.Log().Contains(LogLevel::Error,
                                            "FetchComplete was unsuccessful\nLastFetchStatus: Failure"));
            EXPECT_FLOAT_EQ(game::ConfigManager::Instance()->InterstitialCapping, 15);
        } else {
            EXPECT_TRUE(game.Log().Contains(
                LogLevel::Info,
                "Remote data loaded and ready for use. Last fetch time " + fetchedAt.ToString() + "."));
            EXPECT_FLOAT_EQ(game::ConfigManager::Instance()->InterstitialCapping, 30);
            EXPECT_EQ(game.Firebase().GetInt("interstitial_capping"), 30);
            EXPECT_EQ(game.Firebase().GetInt("missing"), 0);
        }
    }
}

// Only a value the remote configuration holds replaces the capping: a configuration without the
// key keeps the configured 15 seconds (it read 0, and interstitials showed on back-to-back
// levels), while a present 0 still means no capping.
TEST_P(AnalyticsTest, TheCappingFollowsOnlyAValueTheRemoteConfigurationHolds) {
    struct Case {
        const char* values;
        float capping;
    } cases[] = {{"{}", 15}, {R"({ "interstitial_capping": 0 })", 0}, {R"({ "interstitial_capping": "45" })", 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        ServicesGame game(GameSetup{.devRun = false, .backend = GetParam()});
        game.Use(std::string(R"({ "mediation": { "initLatency": 1000 }, "analytics": { "dependencyDelay": 0.1 },)") +
                 R"( "remoteConfig": { "fetchLatency": 0.1, "values": )" + c.values + " } }");
        game.Start();
        ASSERT_TRUE(game.StepUntil([&] { return game.Log().Contains(LogLevel::Info, "Apply remote config data"); }, 3));
        EXPECT_FLOAT_EQ(game::ConfigManager::Instance()->InterstitialCapping, c.capping);
    }
}

// A second fetch inside the service's minimum interval is answered from the cache: the game
// applies the values it had, not the service's new ones, until the interval has passed.
TEST_P(AnalyticsTest, AThrottledFetchIsAnsweredFromTheCache) {
    auto settings = [](int capping) {
        return R"({ "mediation": { "initLatency": 1000 }, "analytics": { "dependencyDelay": 0.1 },
                    "remoteConfig": { "fetchLatency": 0.1, "minimumFetchInterval": 60,
                                      "values": { "interstitial_capping": )" +
               std::to_string(capping) + " } } }";
    };
    Use(settings(30));
    Start();
    ASSERT_TRUE(StepUntil([] { return game::ConfigManager::Instance()->InterstitialCapping == 30; }, 3));
    Use(settings(45));
    Firebase().FetchDataAsync();
    StepSeconds(1);
    if (Local()) {  // the local services' own word for it
        EXPECT_TRUE(Log().Contains(LogLevel::Warning, "Remote configuration: the fetch is throttled; the cached values answer it"));
    }
    EXPECT_FLOAT_EQ(game::ConfigManager::Instance()->InterstitialCapping, 30);
    StepSeconds(60);
    Firebase().FetchDataAsync();
    ASSERT_TRUE(StepUntil([] { return game::ConfigManager::Instance()->InterstitialCapping == 45; }, 3));
}

// A remote integer wider than 32 bits is narrowed as the SDK's 64-bit value is cast to int.
TEST_P(AnalyticsTest, ARemoteIntegerIsNarrowedTo32Bits) {
    Use(R"({ "mediation": { "initLatency": 1000 }, "analytics": { "dependencyDelay": 0.1 },
             "remoteConfig": { "fetchLatency": 0.1, "values": { "wide": "4294967326", "flag": "yes" } } })");
    Start();
    StepSeconds(1);
    EXPECT_EQ(Firebase().GetInt("wide"), 30);
    EXPECT_TRUE(Firebase().GetBool("flag"));
    EXPECT_FALSE(Firebase().GetBool("missing"));
}

// Doubles get the fewest digits that read back as the same value, which is why 0.1 + 0.2 shows its
// 17 digits. The cases mark where the scientific form begins: 0.0004 is plain and 1e-05 is not,
// fifteen whole digits are plain and 1e15 is not. Exponents have a sign and at least two digits.
TEST(NumberCulture, NumbersAreWrittenShortestWithTheCulturesSeparator) {
    struct Case {
        double value;
        const char* point;
        const char* comma;
    } cases[] = {
        {0.0015, "0.0015", "0,0015"},
        {0.0004, "0.0004", "0,0004"},
        {1234.5, "1234.5", "1234,5"},
        {0.1 + 0.2, "0.30000000000000004", "0,30000000000000004"},
        {2, "2", "2"},
        {0, "0", "0"},
        {-2.5, "-2.5", "-2,5"},
        {1e-05, "1E-05", "1E-05"},
        {1.5e-7, "1.5E-07", "1,5E-07"},
        {1e15, "1E+15", "1E+15"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN", "NaN"},
    };
    // The culture changes the decimal separator and nothing else: numbers without a fraction and
    // NaN come out the same in both columns.
    game::NumberCulture comma{','};
    for (const Case& c : cases) {
        EXPECT_EQ(game::NumberCulture::Invariant().Format(c.value), c.point);
        EXPECT_EQ(comma.Format(c.value), c.comma);
    }
    // Single precision keeps its own shortest digits and goes scientific from 10^7.
    EXPECT_EQ(game::NumberCulture::Invariant().Format(1.26f), "1.26");
    // Seven whole digits are still written out. Widened to double first, the 1.26f above would
    // show the digits of its rounding error, so the float needs its own overload.
    EXPECT_EQ(game::NumberCulture::Invariant().Format(1234567.0f), "1234567");
    EXPECT_EQ(game::NumberCulture::Invariant().Format(1e7f), "1E+07");
}

// The same impression as analytics parameters (with the country and a number) and as the
// ad-revenue report's values (without the country, the revenue as text in the culture's way).
TEST(ImpressionData, TheTwoFormsCarryTheirOwnFieldsInTheirOwnOrder) {
    // Six of the seven arguments are text and a swapped pair would still compile. The order is
    // platform, format, country, ad unit, source, placement, then the revenue; the distinct values
    // below would reveal a mix-up.
    game::ImpressionData d("appLovin", "REWARDED", "DE", "b2fce2254772c950", "Trinkit Test Ads", "", 0.0015);
    std::vector<std::string> parameters;
    for (const auto& p : d.ToParameters()) {
        // A parameter holds either text or a double. The "#" marks the number, so a revenue sent
        // as the text "0.0015" would fail the comparison.
        if (const auto* text = std::get_if<std::string>(&p.value))
            parameters.push_back(p.name + "=" + *text);
        else
            parameters.push_back(p.name + "=#" +
                                 game::NumberCulture::Invariant().Format(std::get<double>(p.value)));
    }
    EXPECT_EQ(parameters,
              (std::vector<std::string>{"ad_platform=appLovin", "ad_format=REWARDED", "country_code=DE",
                                        "ad_unit_name=b2fce2254772c950", "ad_source=Trinkit Test Ads",
                                        "placement=", "value=#0.0015", "currency=USD"}));
    // A sequence of pairs, so the order counts too: here the source comes before the ad unit and
    // the format, unlike in the parameters above.
    es::TextValues expected = {{"ad_platform", "appLovin"},
                               {"ad_source", "Trinkit Test Ads"},
                               {"ad_unit_name", "b2fce2254772c950"},
                               {"ad_format", "REWARDED"},
                               {"placement", ""},
                               {"value", "0,0015"},
                               {"currency", "USD"}};
    EXPECT_EQ(d.ToDictionary(game::NumberCulture{','}), expected);
    // Entry 5 is the revenue, the only value that depends on the culture.
    expected[5].second = "0.0015";
    EXPECT_EQ(d.ToDictionary(game::NumberCulture::Invariant()), expected);
}

// Attribution events go out at once in every kind of run, with empty value maps where they have
// none.
TEST_P(DevAnalyticsTest, AttributionEventsHaveTheirNamesAndValues) {
    Use(kQuietAds);
    Start();
    using R = game::AppsflyerEventRegister;
    R::af_level_achieved(1, 4);
    R::af_interstitial_ad_eligible();
    R::af_interstitial_ad_api_called();
    R::af_interstitial_ad_displayed();
    R::af_rewarded_ad_eligible();
    R::af_rewarded_ad_api_called();
    R::af_rewarded_ad_displayed();
    R::af_rewarded_ad_completed();
    R::af_purchase_abi(2, "EUR", 3, "hint_pack");
    R::af_session_start("7");
    R::af_tutorial_completed("drag", true);
    R::af_tutorial_completed("tap", false);
    R::af_level_achieved("12", 340);
    std::vector<std::string> sent;
    for (const auto& r : Events("attribution")) sent.push_back(r.name + " " + r.parameters.dump());
    EXPECT_EQ(
        sent,
        (std::vector<std::string>{
            "af_level_achieved_1_4 {}",
            "af_inters_ad_eligible {}",
            "af_inters_api_called {}",
            "af_inters_displayed {}",
            "af_rewarded_ad_eligible {}",
            "af_rewarded_api_called {}",
            "af_rewarded_displayed {}",
            "af_rewarded_ad_completed {}",
            R"(af_Purchase_abi {"af_revenue":"1.26","af_currency":"EUR","af_quantity":"3","af_content_id":"hint_pack"})",
            "session_start_7 {}",
            R"(af_tutorial_completion {"af_success":"True","af_tutorial_id":"drag"})",
            R"(af_tutorial_completion {"af_success":"False","af_tutorial_id":"tap"})",
            R"(af_level_achieved {"af_level":"12","af_score":"340"})",
        }));
}

// The run clock goes on with real time from the start of the run, whatever the device clock does.
TEST_P(DevAnalyticsTest, TheRunClockFollowsRealTimeNotTheDeviceClock) {
    engine::DateTime start{1714572207000000, 3600};
    h->GetEngine().GetDevice().PinLocalNow(start);
    Use(kQuietAds);
    Start();
    EXPECT_EQ(engine::Time::TargetFrameRate(), game::GameManager::TargetFps);
    double startedAt = engine::Time::RealtimeExact();
    StepSeconds(60);
    h->GetEngine().GetDevice().PinLocalNow(start.AddSeconds(-3600));  // the player turns the clock back
    EXPECT_NEAR(game::GameManager::Instance()->Now().SecondsSince(start), 60 + startedAt, 1e-3);
}

}  // namespace
}  // namespace services_game_test
