// End to end: what the services keep on the device between runs of `trinkit`, headless with input
// scripts: the consent answer a first run was asked for, and the events a run raised without a
// connection and could not send before it quit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/trinkit_runner.h"
#include "engine/testing/testing.h"

namespace {

using e2e::Quote;

class ServiceFaultsRun : public ::testing::Test {
  protected:
    // A development run in the second level (an empty hint stock) with these services' settings.
    e2e::Result Run(const std::string& script, const nlohmann::json& services) {
        e2e::Result r = e2e::RunTrinkit("--headless --dev --scene Game --services " +
                                        Quote(dir.Write("services.json", services.dump())) + " --script " +
                                        Quote(dir.Write("play.txt", script)) + dd);
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(e2e::ErrorLines(r.output), "");
        return r;
    }
    // The names of the attribution events of every run, as "run name".
    std::vector<std::string> Attribution() {
        std::vector<std::string> out;
        e2e::Result r = e2e::RunTrinkit("events --json --run all --service attribution" + dd);
        for (const auto& e : nlohmann::json::parse(r.output, nullptr, false))
            if (std::string name = e["name"]; !name.ends_with("_api_called"))
                out.push_back(std::to_string(e["run"].get<int>()) + " " + name);
        return out;
    }

    engine::testing::TempDir dir;
    std::string dd = " --data-dir " + Quote(dir.Path() / "data");
    nlohmann::json quick = nlohmann::json::parse(R"({ "type": "ServiceSettings",
      "mediation": { "initLatency": 0.1, "consentGeography": "gdpr", "consentFlowAtStart": true,
                     "rewarded": { "loadLatency": 0.2, "closeAfter": 2, "duration": 3 } } })");
};

// The first run is asked for consent before the ads start, and the answer stays on the device:
// the second run starts the ads with it and asks nothing.
TEST_F(ServiceFaultsRun, TheConsentAnswerOfTheFirstRunHoldsForTheNext) {
    e2e::Result first = Run("wait 1\nad reject\nwait 1\nquit\n", quick);
    EXPECT_NE(first.output.find("the consent flow asks the player before the SDK completes its start"),
              std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("Mediation: the player answered: consent refused"), std::string::npos);
    EXPECT_EQ(e2e::RunTrinkit("prefs get ConsentFlow.HasUserConsent" + dd).output, "false\n");

    e2e::Result second = Run("wait 1\nquit\n", quick);
    EXPECT_EQ(second.output.find("asks the player"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("the consent answer kept on the device holds: consent refused"), std::string::npos);
    EXPECT_NE(second.output.find("Initialize AdMob"), std::string::npos);  // the boot went on
}

// The rewarded ad the player asked for pays its reward after the connection dropped, and the run
// quits offline: the completion waits on the device and goes, once, with the next run that has a
// connection.
TEST_F(ServiceFaultsRun, EventsRaisedOfflineBeforeAQuitGoWithTheNextRunOnce) {
    ASSERT_EQ(e2e::RunTrinkit("prefs set GameData "
                              "'{\"CurrentLevelIndex\":1,\"SelectedLevelIndex\":1,\"HintAmount\":0}'" + dd)
                  .code,
              0);
    nlohmann::json dropping = quick;
    dropping["mediation"]["consentFlowAtStart"] = false;
    dropping["network"] = {{"drops", {{{"at", 2.5}}}}};
    e2e::Result offline = Run("wait 2\ntap-object GameCanvas/Panel/ButtonHint\nwait 3\nquit\n", dropping);
    EXPECT_NE(offline.output.find("Services: 1 events wait for a connection; a later run sends them"),
              std::string::npos)
        << offline.output;
    EXPECT_EQ(Attribution(), (std::vector<std::string>{"1 af_rewarded_ad_eligible", "1 af_rewarded_displayed"}));

    dropping.erase("network");
    for (int run = 2; run <= 3; ++run) {
        SCOPED_TRACE(run);
        Run("network on\nwait 0.5\nquit\n", dropping);
        EXPECT_EQ(Attribution(), (std::vector<std::string>{"1 af_rewarded_ad_eligible", "1 af_rewarded_displayed",
                                                           "2 af_rewarded_ad_completed"}));
    }
}

}  // namespace
