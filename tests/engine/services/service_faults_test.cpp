// Faults of the outside services that the local services produce from their settings: analytics
// past the service's limits, a connection that drops and comes back, the consent answer kept on
// the device.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace services_test
