/*
 * Runs the ad script commands against the mediation service of a test harness, and checks the
 * services option of the command line. The fixture sets the service up and counts its click and
 * hidden events. The tests then play short scripts and compare those counts, the screen state and
 * the log.
 */
#include <gtest/gtest.h>

#include "app/harness_context.h"
#include "app/options.h"
#include "engine/services/services.h"

namespace app {
namespace {

namespace es = engine::services;

// Each test gets a fresh fixture, so the counts start at 0 and no ad is carried over from another
// test.
class AdCommands : public ::testing::Test {
protected:
    AdCommands() {
        engine::ReadContext read("test");
        // The interstitial offers its close button after 1 second but lasts 30, so within these
        // short scripts it goes away by command and not by running out.
        es::ServiceSettings s = es::ReadServiceSettingsJson(
            nlohmann::json::parse(R"({"mediation": {"interstitial": {"closeAfter": 1, "duration": 30}}})"), read);
        Services().UseSettings(std::move(s));
        Ads().SetSdkKey(Units().mediationSdkKey);
        Ads().InitializeSdk();
        subs.push_back(Ads().Interstitial().clicked.Subscribe([this](const std::string&, const es::AdInfo&) { ++clicks; }));
        subs.push_back(Ads().Interstitial().hidden.Subscribe([this](const std::string&, const es::AdInfo&) { ++hidden; }));
        subs.push_back(Ads().Banner().clicked.Subscribe([this](const std::string&, const es::AdInfo&) { ++bannerClicks; }));
    }
    es::ServicesSystem& Services() { return *es::ServicesSystem::Current(); }
    es::MediationService& Ads() { return Services().Mediation(); }
    static const es::BuildSettings& Units() { return es::BuildSettings::Get(); }
    void Play(const std::string& text) {
        std::vector<ScriptLine> script;
        std::string error;
        // A script that cannot be read fails here with the parser's message, before a command
        // runs. The assertion leaves Play alone; the calling test goes on.
        ASSERT_TRUE(ParseScript(text, commands, script, error)) << error;
        RunScript(script, commands, ctx);
    }
    void ShowInterstitial() {
        // The first wait gives the SDK time to start and the second gives the ad time to load; the
        // assertion below shows whether that was enough.
        Play("wait 1");
        Ads().LoadInterstitial(Units().interstitialAdUnitId);
        Play("wait 2");
        ASSERT_TRUE(Ads().IsInterstitialReady(Units().interstitialAdUnitId));
        Ads().ShowInterstitial(Units().interstitialAdUnitId);
    }

    // Declared first because ctx is built from it. Members are destroyed in reverse order, so the
    // subscriptions go before the harness.
    engine::testing::Harness h;
    HarnessContext ctx{h};
    ScriptCommands commands = ScriptCommands::Standard();
    std::vector<engine::Subscription> subs;
    int clicks = 0, hidden = 0, bannerClicks = 0;
};

TEST_F(AdCommands, CloseAndClickActOnTheAdOnScreenAndSayWhyWhenTheyCannot) {
    ShowInterstitial();
    // One frame is less than the 1 second before the close button, so the command is refused and
    // the ad stays.
    Play("ad close\nframes 1\n");
    EXPECT_TRUE(h.Log().ContainsSubstring("ad close: the ad shows its close button in 1 s"));
    EXPECT_TRUE(Services().Screen().FullScreen());
    // A click needs no close button and leaves the ad up. The 1.1 seconds then pass the 1 second
    // limit, and the same close command works.
    Play("ad click\nwait 1.1\nad close\nframes 1\n");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(Services().Screen().FullScreen());
    Play("ad close\nad click\n");
    EXPECT_TRUE(h.Log().ContainsSubstring("ad close: there is no ad on screen"));
    EXPECT_TRUE(h.Log().ContainsSubstring("ad click: there is no ad on screen"));

    // Without a full-screen ad, a click goes to the banner.
    Ads().CreateBanner(Units().bannerAdUnitId, es::AdViewPosition::BottomCenter);
    // The interstitial is hidden by now; were it still up, the click would count for it and
    // bannerClicks would stay 0.
    Ads().ShowBanner(Units().bannerAdUnitId);
    Play("wait 2\nad click\nframes 1\n");
    EXPECT_EQ(bannerClicks, 1);
}

TEST_F(AdCommands, AcceptAndRejectAnswerTheConsentDialog) {
    Play("wait 1");
    int done = 0;
    // Adds 1 when the dialog reports no error and 0 when it does, so done counts successful
    // answers.
    Ads().Cmp().ShowCmpForExistingUser([&](const std::optional<es::CmpError>& e) { done += !e; });
    // Close is refused while the dialog waits, reject answers it, and accept comes too late:
    // consent stays false and done stays 1.
    Play("ad close\nad reject\nframes 1\nad accept\n");
    EXPECT_TRUE(h.Log().ContainsSubstring("ad close: the consent dialog waits for an answer"));
    EXPECT_TRUE(h.Log().ContainsSubstring("ad accept: no consent dialog is open"));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Ads().Cmp().HasUserConsent(), false);
}

TEST_F(AdCommands, TheArgumentIsCheckedWhenTheScriptIsRead) {
    std::vector<ScriptLine> script;
    std::string error;
    // A missing, an unknown and a surplus argument. All three are refused by ParseScript with the
    // same message, and nothing is run.
    for (const char* bad : {"ad\n", "ad open\n", "ad close now\n"}) {
        EXPECT_FALSE(ParseScript(bad, commands, script, error)) << bad;
        EXPECT_NE(error.find("ad needs close, click, accept or reject"), std::string::npos) << error;
    }
}

TEST(ServicesOption, NamesTheFileAndIsInTheHelp) {
    ParseResult r = ParseCommandLine({"--headless", "--services", "tester.json"});
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.options.servicesFile, "tester.json");
    // The value is the argument that follows the option, so an option at the end of the line has
    // none and gives this error.
    EXPECT_EQ(ParseCommandLine({"--services"}).error, "--services needs a value");
    EXPECT_NE(Usage().find("--services FILE"), std::string::npos);
}

}  // namespace
}  // namespace app
