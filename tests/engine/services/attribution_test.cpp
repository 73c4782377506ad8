// Attribution events and the ad-revenue connector.
#include <gtest/gtest.h>

#include "services_fixture.h"

namespace services_test {
namespace {

// These tests send events or revenue reports, step a frame and read back the rows of the events
// database. Both senders hold what they are given until they are started, so the tests check that
// the database is empty before the start and then check the order of the rows after it.
class Attribution : public ServicesTest {
protected:
    es::AttributionService& Af() { return Services().Attribution(); }
    std::vector<es::StoredEvent> Stored() {
        // The query reads the file, while events are written by a separate thread; without the
        // flush, rows still on their way would be missed.
        Services().Events().Flush();
        return es::QueryEvents(Services().Events().File(), {}).rows;
    }
};

// Events sent before the start are held and go out, in order, when the SDK starts.
TEST_F(Attribution, EventsWaitForTheStartAndKeepTheirOrder) {
    const auto& b = es::BuildSettings::Get();
    Af().SendEvent("af_level_achieved_0_0", {});
    Af().SendEvent("af_tutorial_completion", {{"af_success", "True"}, {"af_tutorial_id", "t1"}});
    Af().StartSdk();  // not initialised: does not start
    EXPECT_FALSE(Af().IsStarted());
    Step();
    EXPECT_TRUE(Stored().empty());
    Af().InitSdk(b.attributionDevKey, b.attributionAppId);
    Af().StartSdk();
    EXPECT_TRUE(Af().IsStarted());
    // This event is sent after the start, so it must follow the two held ones and become rows[2].
    Af().SendEvent("af_inters_displayed", {});
    Step();
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "af_level_achieved_0_0");
    EXPECT_EQ(rows[0].parameters, "{}");
    EXPECT_EQ(rows[1].parameters, R"({"af_success":"True","af_tutorial_id":"t1"})");
    EXPECT_EQ(rows[2].service, "attribution");
    EXPECT_EQ(rows[2].name, "af_inters_displayed");
}

TEST_F(Attribution, AKeyOrAppIdOutOfFormKeepsTheSdkDown) {
    const auto& b = es::BuildSettings::Get();
    // The key is two characters short while the app id is good; the second attempt swaps this
    // round, so each value is shown to stop the start by itself.
    Af().InitSdk(b.attributionDevKey.substr(2), b.attributionAppId);
    Af().StartSdk();
    EXPECT_FALSE(Af().IsStarted());
    Af().InitSdk(b.attributionDevKey, "nodots");
    Af().StartSdk();
    EXPECT_FALSE(Af().IsStarted());
    Af().SendEvent("held", {});
    // Quitting with a held event does not lose it silently: the log gives the number, here 1.
    H().GetEngine().Quit();
    EXPECT_TRUE(H().Log().ContainsSubstring("1 events were never sent"));
}

// A report is one row with its five arguments in order; a report before the start waits for it.
TEST_F(Attribution, AdRevenueReportsCarryTheirFiveArguments) {
    es::AdRevenueConnector& connector = Services().AdRevenue();
    connector.LogAdRevenue("mediation_net", es::MediationNetwork::EngineMediation, 0.0015, "USD",
                           {{"ad_platform", "p"}, {"value", "0,0015"}, {"currency", "USD"}});
    Step();
    EXPECT_TRUE(Stored().empty());
    // The connector has a start of its own; InitSdk and StartSdk are not called in this test.
    connector.Start();
    // The whole number 2 is stored as 2.0 because revenue is a floating-point value, while the
    // text "0,0015" in the first report stays as the caller wrote it.
    connector.LogAdRevenue("other", es::MediationNetwork::Custom, 2, "EUR", {});
    Step();
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].service, "ad-revenue");
    EXPECT_EQ(rows[0].name, "ad_revenue");
    EXPECT_EQ(rows[0].parameters,
              R"({"monetizationNetwork":"mediation_net","mediationNetwork":"EngineMediation","revenue":0.0015,)"
              R"("currency":"USD","additional":{"ad_platform":"p","value":"0,0015","currency":"USD"}})");
    EXPECT_EQ(rows[1].parameters,
              R"({"monetizationNetwork":"other","mediationNetwork":"Custom","revenue":2.0,"currency":"EUR","additional":{}})");
}

}  // namespace
}  // namespace services_test
