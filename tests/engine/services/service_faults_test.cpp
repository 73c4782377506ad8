// Faults of the outside services that the local services produce from their settings: analytics
// past the service's limits, a connection that drops and comes back, the consent answer kept on
// the device.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/device/device.h"
#include "engine/services/outbox.h"
#include "services_fixture.h"

namespace services_test {
namespace {

class ServiceFaults : public ServicesTest {
protected:
    es::AnalyticsService& An() { return Services().Analytics(); }
};

std::vector<es::Parameter> Numbered(int count) {
    std::vector<es::Parameter> out;
    for (int i = 0; i < count; ++i) out.emplace_back("p" + std::to_string(i), static_cast<double>(i));
    return out;
}

std::string NumberedJson(int count) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (int i = 0; i < count; ++i) j["p" + std::to_string(i)] = static_cast<double>(i);
    return j.dump();
}

// Past each limit the event is dropped or cut as the service does, with one warning that names the
// event; within the limits nothing changes. The limits are settings.
TEST_F(ServiceFaults, AnalyticsEventsPastTheServicesLimitsAreDroppedOrCut) {
    const std::string e = "\u00e9";  // two bytes, one character
    struct Case {
        const char* what;
        std::string settings;
        std::string name;
        std::vector<es::Parameter> parameters;
        std::string stored;   // the parameters as stored; empty: the event is dropped
        std::string warning;  // empty: none
    } cases[] = {
        {"a name of 40 characters", "{}", std::string(40, 'a'), {}, "{}", ""},
        {"a name of 41", "{}", std::string(41, 'a'), {}, "", "is not a valid event name (1 to 40 letters"},
        {"a name past a shorter limit", R"({"eventNameLength": 5})", "level_start", {}, "",
         "'level_start' is not a valid event name (1 to 5 letters"},
        {"25 parameters", "{}", "many", Numbered(25), NumberedJson(25), ""},
        {"27 parameters", "{}", "many", Numbered(27), NumberedJson(25),
         "event 'many' has more than 25 parameters; the last 2 are dropped"},
        {"a parameter name of 41", "{}", "long_parameter", {{std::string(41, 'p'), "x"}, {"kept", "y"}},
         R"({"kept":"y"})", "event 'long_parameter' has a parameter"},
        {"a text of 100 characters", "{}", "text", {{"t", std::string(98, 'x') + e + e}},
         R"({"t":")" + std::string(98, 'x') + e + e + R"("})", ""},
        {"a text of 101 characters, cut between characters", "{}", "text",
         {{"t", std::string(99, 'x') + e + e}, {"n", 1.5}}, R"({"t":")" + std::string(99, 'x') + e + R"(","n":1.5})",
         "event 'text': the text of parameter 't' is 101 characters long, more than 100; it is cut to 100"},
        {"a text past a shorter limit", R"({"textValueLength": 3})", "text", {{"t", "abcdef"}}, R"({"t":"abc"})",
         "it is cut to 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(R"({"analytics": )" + c.settings + "}");
        An().DefaultInstance();
        H().Log().Clear();
        size_t before = Stored("analytics").size();
        An().LogEvent(c.name, c.parameters);
        Step();
        auto rows = Stored("analytics");
        if (c.stored.empty()) {
            EXPECT_EQ(rows.size(), before);
        } else {
            ASSERT_EQ(rows.size(), before + 1);
            EXPECT_EQ(rows.back().parameters, c.stored);
        }
        EXPECT_EQ(H().Log().Count(engine::LogLevel::Warning), c.warning.empty() ? 0 : 1);
        if (!c.warning.empty()) {
            EXPECT_TRUE(H().Log().ContainsSubstring(c.warning)) << c.warning;
        }
    }
}

// A warning about a limit quotes names, never a value, and hides a secret in a name.
TEST_F(ServiceFaults, LimitWarningsKeepTheSecrets) {
    const es::BuildSettings& b = es::BuildSettings::Get();
    Use(R"({"analytics": {"textValueLength": 4, "parameterCount": 1}})");
    An().DefaultInstance();
    An().LogEvent("ad_impression", {{"ad_unit_name", b.bannerAdUnitId}, {"extra", b.rewardedAdUnitId}});
    An().LogEvent("x" + b.interstitialAdUnitId, {{"t", "long text"}});
    Step();
    EXPECT_EQ(H().Log().Count(engine::LogLevel::Warning), 3);
    for (const auto& [secret, label] : b.Secrets()) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(H().Log().ContainsSubstring(secret));
        for (const auto& r : Stored()) EXPECT_EQ(r.parameters.find(secret), std::string::npos) << r.parameters;
    }
}

// "service name" of each row, to compare at a glance.
std::vector<std::string> Names(const std::vector<es::StoredEvent>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.service + " " + r.name);
    return out;
}

// The settings drop the connection for a span: the device reads as offline (so the game sees it),
// ads fail with the SDK's no-network error, a shown banner does not pay, a fetch fails, and the
// events wait; back online they are written in the order raised, each once. A second drop and
// return sends nothing again.
TEST_F(ServiceFaults, WithoutAConnectionAdsFailAndEventsWaitUntilItIsBack) {
    const es::BuildSettings& b = es::BuildSettings::Get();
    double at = Services().GetScheduler().Now() + 1;
    Use(R"({"network": {"drops": [{"at": )" + std::to_string(at) + R"(, "for": 4}]},
            "mediation": {"initLatency": 0.1, "interstitial": {"loadLatency": 0.2},
                          "banner": {"loadLatency": 0.2, "refresh": 1}},
            "remoteConfig": {"fetchLatency": 0.2}})");
    StartMediation();
    Watch(Ads().Interstitial(), "inter ");
    Watch(Ads().Banner(), "banner ");
    es::AttributionService& af = Services().Attribution();
    af.InitSdk(b.attributionDevKey, b.attributionAppId);
    af.StartSdk();
    An().DefaultInstance();
    An().LogEvent("before_the_drop");
    ASSERT_TRUE(StepUntil([&] { return !H().GetEngine().GetDevice().IsNetworkReachable(); }, 2));
    EXPECT_FALSE(Services().GetConnection().Online());
    EXPECT_TRUE(H().Log().Contains(engine::LogLevel::Info, "Services: the connection drops, as the services' settings say"));

    Ads().LoadInterstitial(b.interstitialAdUnitId);
    Ads().CreateBanner(b.bannerAdUnitId, es::AdViewPosition::BottomCenter);
    Ads().ShowBanner(b.bannerAdUnitId);
    bool fetchFailed = false;
    Services().RemoteConfig().FetchAsync(std::chrono::seconds(0)).ContinueWithOnMainThread([&](const es::Task<>& t) {
        fetchFailed = t.IsFaulted();
    });
    An().LogEvent("offline_first", {{"ad_unit_name", b.bannerAdUnitId}});
    af.SendEvent("af_offline", {});
    Services().AdRevenue().Start();
    Services().AdRevenue().LogAdRevenue("net", es::MediationNetwork::EngineMediation, 0.01, "USD", {});
    An().LogEvent("offline_last");
    StepSeconds(2);
    EXPECT_TRUE(fetchFailed);
    EXPECT_TRUE(Heard("inter loadFailed -1009"));
    EXPECT_TRUE(Heard("banner loadFailed -1009"));
    EXPECT_FALSE(Heard("banner revenuePaid"));
    EXPECT_EQ(Names(Stored()), (std::vector<std::string>{"analytics before_the_drop"}));
    EXPECT_EQ(Services().Unsent().Waiting(), 4u);

    ASSERT_TRUE(StepUntil([&] { return Services().GetConnection().Online(); }, 4));
    Step();
    auto rows = Stored();
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"analytics before_the_drop", "analytics offline_first",
                                                     "attribution af_offline", "ad-revenue ad_revenue",
                                                     "analytics offline_last"}));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1].parameters, R"({"ad_unit_name":"[banner ad unit]"})");
    EXPECT_LE(rows[1].time, rows[4].time);
    EXPECT_EQ(Services().Unsent().Waiting(), 0u);
    // The banner fills and pays at its next refresh.
    ASSERT_TRUE(StepUntil([&] { return Heard("banner revenuePaid"); }, 2));

    // A second drop and return, by the device this time, sends nothing again.
    H().GetEngine().GetDevice().SetNetworkOverride(false);
    StepSeconds(0.5);
    H().GetEngine().GetDevice().SetNetworkOverride(true);
    StepSeconds(0.5);
    EXPECT_EQ(Stored().size(), 5u);
    for (const auto& [secret, label] : b.Secrets()) EXPECT_FALSE(H().Log().ContainsSubstring(secret)) << label;
}

// What waits for a connection when a run ends stays on the device, without a secret, and the next
// run with a connection sends it, once.
TEST(Outbox, EventsThatWaitOutliveTheRun) {
    engine::testing::TempDir dir;
    const std::string secret = "0123456789abcdef";
    const auto file = dir.Path() / es::kUnsentEventsFileName;
    {
        es::EventStore events(dir.Path() / "events.db");
        events.AddSecret(secret, "banner ad unit");
        es::Outbox outbox(events, file);
        outbox.SetOnline(false);
        outbox.Send("analytics", "first", {{"ad_unit_name", secret}});
        outbox.Send("attribution", "second", nlohmann::ordered_json::object());
        outbox.Keep();
        events.Flush();
        EXPECT_TRUE(es::QueryEvents(dir.Path() / "events.db", {}).rows.empty());
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(secret), std::string::npos);

    for (int run = 2; run <= 3; ++run) {
        SCOPED_TRACE(run);
        es::EventStore events(dir.Path() / "events.db");
        es::Outbox outbox(events, file);
        EXPECT_EQ(outbox.Waiting(), run == 2 ? 2u : 0u);
        outbox.SetOnline(true);
        outbox.Keep();
        events.Flush();
    }
    es::EventQuery all;
    all.runs = es::EventRuns::All;
    auto rows = es::QueryEvents(dir.Path() / "events.db", all).rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "first");
    EXPECT_EQ(rows[0].parameters, R"({"ad_unit_name":"[banner ad unit]"})");
    EXPECT_EQ(rows[1].name, "second");
}

}  // namespace
}  // namespace services_test
