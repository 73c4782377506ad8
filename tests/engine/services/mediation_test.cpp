// The ad mediation service: notifications in order for each outcome, timing in frame time, the
// screen's full-screen ad and views, and the consent flow.
#include <gtest/gtest.h>

#include "engine/device/device.h"
#include "services_fixture.h"

namespace services_test {
namespace {

using es::AdFormat;
using es::AdViewPosition;

const std::string& Inter() { return es::BuildSettings::Get().interstitialAdUnitId; }
const std::string& Rewarded() { return es::BuildSettings::Get().rewardedAdUnitId; }
const std::string& Banner() { return es::BuildSettings::Get().bannerAdUnitId; }
const std::string& MRec() { return es::BuildSettings::Get().mrecAdUnitId; }

class Mediation : public ServicesTest {
protected:
    // Loads one ad of the format and, when it loads, shows it; then lets it run its course.
    void LoadAndShow(AdFormat format) {
        bool rewarded = format == AdFormat::Rewarded;
        const std::string& unit = rewarded ? Rewarded() : Inter();
        if (rewarded) Ads().LoadRewardedAd(unit);
        else Ads().LoadInterstitial(unit);
        ASSERT_TRUE(StepUntil([&] { return !notes_.empty(); }));
        bool ready = rewarded ? Ads().IsRewardedAdReady(unit) : Ads().IsInterstitialReady(unit);
        if (!ready) return;
        if (rewarded) Ads().ShowRewardedAd(unit, "button_hint");
        else Ads().ShowInterstitial(unit);
        ASSERT_TRUE(StepUntil([&] { return Heard("hidden") || notes_.back().rfind("displayFailed", 0) == 0; }));
        StepSeconds(0.5);  // nothing comes after the end
    }
};

// Each outcome of the settings gives its notifications, in this order and no others.
TEST_F(Mediation, NotificationsOfEachOutcomeComeInOrder) {
    struct Case {
        const char* name;
        AdFormat format;
        const char* settings;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"interstitial shown", AdFormat::Interstitial, R"({})", {"loaded", "displayed", "revenuePaid", "hidden"}},
        {"interstitial without fill", AdFormat::Interstitial, R"({"fill": 0})", {"loadFailed 204"}},
        {"interstitial load error", AdFormat::Interstitial, R"({"fill": ["error"]})", {"loadFailed -1000"}},
        {"interstitial display failure", AdFormat::Interstitial, R"({"displayFailure": true})",
         {"loaded", "displayFailed -5203"}},
        {"rewarded granted", AdFormat::Rewarded, R"({})",
         {"loaded", "displayed", "revenuePaid", "receivedReward", "hidden"}},
        {"rewarded withheld", AdFormat::Rewarded, R"({"rewardGranted": false})",
         {"loaded", "displayed", "revenuePaid", "hidden"}},
        {"rewarded twice", AdFormat::Rewarded, R"({"rewardGranted": ["twice"]})",
         {"loaded", "displayed", "revenuePaid", "receivedReward", "receivedReward", "hidden"}},
        {"rewarded after hidden", AdFormat::Rewarded, R"({"rewardGranted": ["late"]})",
         {"loaded", "displayed", "revenuePaid", "hidden", "receivedReward"}},
        {"rewarded without fill", AdFormat::Rewarded, R"({"fill": ["no-fill"]})", {"loadFailed 204"}},
        {"rewarded display failure", AdFormat::Rewarded, R"({"displayFailure": ["fail"]})",
         {"loaded", "displayFailed -5203"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* key = c.format == AdFormat::Rewarded ? "rewarded" : "interstitial";
        Use(std::string(R"({"mediation": {")") + key + R"(": )" + c.settings + "}}");
        StartMediation();
        Watch(Ads().Interstitial(), "");
        Watch(Ads().Rewarded(), "");
        LoadAndShow(c.format);
        EXPECT_EQ(notes_, c.expected);
        subs_.clear();
        H().Restart();
    }
}

// A loaded ad stops being ready once its time is up, without a notification; a new load fills.
TEST_F(Mediation, ALoadedAdExpiresAfterItsTime) {
    Use(R"({"mediation": {"interstitial": {"expireAfter": 2, "loadLatency": 0.1}}})");
    StartMediation();
    Watch(Ads().Interstitial(), "");
    Ads().LoadInterstitial(Inter());
    ASSERT_TRUE(StepUntil([&] { return Ads().IsInterstitialReady(Inter()); }));
    StepSeconds(1.9);
    EXPECT_TRUE(Ads().IsInterstitialReady(Inter()));
    StepSeconds(0.2);
    EXPECT_FALSE(Ads().IsInterstitialReady(Inter()));
    EXPECT_EQ(notes_, std::vector<std::string>{"loaded"});
    Ads().LoadInterstitial(Inter());
    ASSERT_TRUE(StepUntil([&] { return Ads().IsInterstitialReady(Inter()); }));
}

// A list of outcomes is consumed in order, and its last outcome holds once it runs out.
TEST_F(Mediation, AListOfFillsIsConsumedInOrder) {
    Use(R"({"mediation": {"interstitial": {"fill": ["no-fill", "error", "ok"], "loadLatency": 0.1}}})");
    StartMediation();
    Watch(Ads().Interstitial(), "");
    for (int i = 0; i < 3; ++i) {
        Ads().LoadInterstitial(Inter());
        ASSERT_TRUE(StepUntil([&] { return notes_.size() == static_cast<size_t>(i + 1); }));
    }
    Ads().ShowInterstitial(Inter());
    ASSERT_TRUE(StepUntil([&] { return Heard("hidden"); }));
    Ads().LoadInterstitial(Inter());
    ASSERT_TRUE(StepUntil([&] { return notes_.size() == 7; }));
    EXPECT_EQ(notes_, (std::vector<std::string>{"loadFailed 204", "loadFailed -1000", "loaded", "displayed",
                                                "revenuePaid", "hidden", "loaded"}));
}

// By chance, the same seed gives the same draws, and about the asked-for share fills.
TEST_F(Mediation, AChanceOfFillIsDrawnFromTheSeed) {
    auto draws = [this](int seed) {
        Use(R"({"mediation": {"interstitial": {"fill": 0.5, "loadLatency": 0, "duration": 0, "closeAfter": 0, "seed": )" +
            std::to_string(seed) + "}}}");
        std::string pattern;
        for (int i = 0; i < 200; ++i) {
            notes_.clear();
            Ads().LoadInterstitial(Inter());
            StepUntil([&] { return !notes_.empty(); });
            pattern += notes_.at(0) == "loaded" ? 'x' : '.';
            if (Ads().IsInterstitialReady(Inter())) {
                Ads().ShowInterstitial(Inter());
                StepUntil([&] { return Heard("hidden"); });
            }
        }
        return pattern;
    };
    StartMediation();
    Watch(Ads().Interstitial(), "");
    std::string a = draws(7), b = draws(7), c = draws(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    auto fills = std::count(a.begin(), a.end(), 'x');
    EXPECT_GT(fills, 70);
    EXPECT_LT(fills, 130);
}

// Latencies are frame time: a longer step reaches them in fewer frames, never early.
TEST_F(Mediation, LatenciesAreFrameTime) {
    for (double step : {1.0 / 60, 0.1, 0.25}) {
        SCOPED_TRACE(step);
        H().GetEngine().GetClock().SetFixedStep(step);
        Use(R"({"mediation": {"initLatency": 0.7, "interstitial": {"loadLatency": 1.3}}})");
        double asked = Now();
        Ads().SetSdkKey(es::BuildSettings::Get().mediationSdkKey);
        Ads().InitializeSdk();
        double initializedAt = -1, loadedAt = -1, loadAsked = -1;
        subs_.push_back(Ads().SdkInitialized().Subscribe([&](const es::SdkConfiguration&) {
            initializedAt = Now();
            loadAsked = Now();
            Ads().LoadInterstitial(Inter());
        }));
        subs_.push_back(Ads().Interstitial().loaded.Subscribe([&](const std::string&, const es::AdInfo&) { loadedAt = Now(); }));
        ASSERT_TRUE(StepUntil([&] { return loadedAt >= 0; }));
        EXPECT_GE(initializedAt - asked, 0.7 - 1e-9);
        EXPECT_LT(initializedAt - asked, 0.7 + step + 1e-9);
        EXPECT_GE(loadedAt - loadAsked, 1.3 - 1e-9);
        EXPECT_LT(loadedAt - loadAsked, 1.3 + step + 1e-9);
        subs_.clear();
        H().Restart();
    }
}

// A notification never comes from inside the call that causes it.
TEST_F(Mediation, NotificationsWaitForTheFrameBoundary) {
    Use(R"({"mediation": {"interstitial": {"loadLatency": 0}}})");
    StartMediation();
    Watch(Ads().Interstitial(), "");
    Ads().ShowInterstitial(Inter());  // nothing is loaded
    Ads().LoadInterstitial(Inter());
    EXPECT_TRUE(notes_.empty());
    Step();
    EXPECT_EQ(notes_, (std::vector<std::string>{"displayFailed -5201", "loaded"}));
    Ads().ShowInterstitial(Inter());
    EXPECT_EQ(notes_.size(), 2u);
    ASSERT_TRUE(Services().Screen().FullScreen().has_value());  // up at once; the player sees it
    Step();
    EXPECT_EQ(notes_.back(), "revenuePaid");
}

// The ad stays on screen until its close button has shown and the player closes it, or until
// its time is up; a click is heard while it is up.
TEST_F(Mediation, TheFullScreenAdClosesByHandOrByItsTime) {
    Use(R"({"mediation": {"interstitial": {"loadLatency": 0, "closeAfter": 2, "duration": 6}}})");
    StartMediation();
    Watch(Ads().Interstitial(), "");
    es::AdScreen& screen = Services().Screen();

    Ads().LoadInterstitial(Inter());
    Step();
    Ads().ShowInterstitial(Inter());
    Step();
    ASSERT_TRUE(screen.FullScreen());
    EXPECT_EQ(screen.FullScreen()->kind, es::FullScreenAdKind::Interstitial);
    EXPECT_FALSE(screen.FullScreen()->CloseButtonShown());
    EXPECT_FALSE(screen.Close());
    EXPECT_TRUE(screen.Click());
    StepSeconds(2);
    ASSERT_TRUE(screen.FullScreen()->CloseButtonShown());
    EXPECT_TRUE(screen.Close());
    EXPECT_FALSE(screen.FullScreen());
    Step();
    EXPECT_EQ(notes_, (std::vector<std::string>{"loaded", "displayed", "revenuePaid", "clicked", "hidden"}));

    notes_.clear();
    Ads().LoadInterstitial(Inter());
    Step();
    Ads().ShowInterstitial(Inter());
    double shownAt = Now();
    double hiddenAt = -1;
    subs_.push_back(Ads().Interstitial().hidden.Subscribe([&](const std::string&, const es::AdInfo&) { hiddenAt = Now(); }));
    ASSERT_TRUE(StepUntil([&] { return hiddenAt >= 0; }));
    EXPECT_NEAR(hiddenAt - shownAt, 6, 2.5 / 60);
    EXPECT_FALSE(screen.Click());  // nothing is up
}

// The rewarded ad counts down to its reward and its close button, and only then can be closed.
TEST_F(Mediation, TheRewardedAdCountsDownToItsReward) {
    Use(R"({"mediation": {"rewarded": {"loadLatency": 0, "closeAfter": 3, "duration": 5}}})");
    StartMediation();
    Watch(Ads().Rewarded(), "");
    es::AdScreen& screen = Services().Screen();
    Ads().LoadRewardedAd(Rewarded());
    Step();
    Ads().ShowRewardedAd(Rewarded(), "button_hint");
    StepSeconds(1);
    ASSERT_TRUE(screen.FullScreen());
    EXPECT_EQ(screen.FullScreen()->kind, es::FullScreenAdKind::Rewarded);
    EXPECT_NEAR(screen.FullScreen()->Countdown(), 2, 0.05);
    EXPECT_FALSE(Heard("receivedReward"));
    EXPECT_FALSE(screen.Close());
    StepSeconds(2.1);
    EXPECT_TRUE(Heard("receivedReward"));
    EXPECT_EQ(screen.FullScreen()->Countdown(), 0);
    EXPECT_TRUE(screen.Close());
    StepSeconds(1);
    EXPECT_EQ(notes_, (std::vector<std::string>{"loaded", "displayed", "revenuePaid", "receivedReward", "hidden"}));
}

// Only one full-screen ad is up at a time; loading the next while one shows is allowed.
TEST_F(Mediation, OneFullScreenAdAtATime) {
    Use(R"({"mediation": {"interstitial": {"loadLatency": 0}, "rewarded": {"loadLatency": 0}}})");
    StartMediation();
    Watch(Ads().Interstitial(), "i:");
    Watch(Ads().Rewarded(), "r:");
    Ads().LoadInterstitial(Inter());
    Ads().LoadRewardedAd(Rewarded());
    Step();
    Ads().ShowInterstitial(Inter());
    Ads().ShowRewardedAd(Rewarded());
    Ads().LoadInterstitial(Inter());
    Step(2);
    EXPECT_TRUE(Heard("r:displayFailed -5202"));
    EXPECT_TRUE(Ads().IsRewardedAdReady(Rewarded()));  // still there for a later show
    EXPECT_TRUE(Ads().IsInterstitialReady(Inter()));   // the next one, loaded under the first
}

// Before initialisation and with a malformed ad unit id, calls fail with their notification.
TEST_F(Mediation, CallsBeforeStartAndWithABadUnitFail) {
    Watch(Ads().Interstitial(), "");
    Ads().LoadInterstitial(Inter());
    Ads().ShowInterstitial(Inter());
    EXPECT_FALSE(Ads().IsInterstitialReady(Inter()));
    Step();
    EXPECT_EQ(notes_, (std::vector<std::string>{"loadFailed -5001", "displayFailed -5001"}));

    StartMediation();
    for (const std::string bad : {"0123456789ABCDEF", "0123", "0123456789abcdeg", ""}) {
        notes_.clear();
        Ads().LoadInterstitial(bad);
        Step();
        EXPECT_EQ(notes_, (std::vector<std::string>{"loadFailed -5002"})) << bad;
    }
    EXPECT_TRUE(H().Log().Contains(engine::LogLevel::Error,
                                   "Mediation: LoadInterstitial: the ad unit id is not 16 lowercase hexadecimal digits"));
}

// A key that is not in its form does not start the SDK.
TEST_F(Mediation, AKeyOutOfFormDoesNotStart) {
    std::string key = es::BuildSettings::Get().mediationSdkKey;
    for (std::string bad : {std::string(), key.substr(1), key.substr(1) + "!", key + "a"}) {
        Ads().SetSdkKey(bad);
        Ads().InitializeSdk();
        StepSeconds(2);
        EXPECT_FALSE(Ads().IsInitialized());
    }
    EXPECT_EQ(H().Log().Count(engine::LogLevel::Error), 4);
    Ads().SetSdkKey(key);
    Ads().InitializeSdk();
    StepSeconds(2);
    EXPECT_TRUE(Ads().IsInitialized());
    EXPECT_EQ(Ads().Configuration().countryCode, "US");
}

TEST_F(Mediation, TheConfigurationComesFromTheSettings) {
    Use(R"({"mediation": {"countryCode": "DE", "consentGeography": "gdpr"}})");
    es::SdkConfiguration seen;
    subs_.push_back(Ads().SdkInitialized().Subscribe([&](const es::SdkConfiguration& c) { seen = c; }));
    StartMediation();
    EXPECT_TRUE(seen.isSuccessfullyInitialized);
    EXPECT_EQ(seen.countryCode, "DE");
    EXPECT_EQ(seen.consentFlowUserGeography, es::ConsentGeography::Gdpr);
}

// A banner loads when it is created, pays for an impression once it shows a loaded ad, and
// refreshes while shown; hidden, it waits to refresh until it shows again.
TEST_F(Mediation, ABannerPaysWhenItShowsAndRefreshes) {
    Use(R"({"mediation": {"banner": {"loadLatency": 0.5, "refresh": 10}}})");
    StartMediation();
    Watch(Ads().Banner(), "");
    Ads().CreateBanner(Banner(), AdViewPosition::BottomCenter);
    EXPECT_TRUE(Services().Screen().Views().empty());  // created hidden
    StepSeconds(1);
    EXPECT_EQ(notes_, (std::vector<std::string>{"loaded"}));
    Ads().ShowBanner(Banner());
    Step();
    EXPECT_EQ(notes_, (std::vector<std::string>{"loaded", "revenuePaid"}));
    Ads().HideBanner(Banner());
    Ads().ShowBanner(Banner());  // the same ad again: no second impression
    StepSeconds(10);
    EXPECT_EQ(notes_, (std::vector<std::string>{"loaded", "revenuePaid", "loaded", "revenuePaid"}));
    Ads().HideBanner(Banner());
    StepSeconds(20);
    EXPECT_EQ(notes_.size(), 4u);
    Ads().ShowBanner(Banner());
    StepSeconds(1);
    EXPECT_EQ(notes_.size(), 6u);
}

// A view whose load fails tries again after its refresh time; the first outcomes are drawn in order.
TEST_F(Mediation, AViewThatFailsToLoadTriesAgain) {
    Use(R"({"mediation": {"mrec": {"loadLatency": 0.5, "refresh": 4, "fill": ["no-fill", "error", "ok"]}}})");
    StartMediation();
    Watch(Ads().MRec(), "");
    Ads().CreateMRec(MRec(), AdViewPosition::Centered);
    Ads().ShowMRec(MRec());
    StepSeconds(1);
    EXPECT_EQ(notes_, (std::vector<std::string>{"loadFailed 204"}));
    ASSERT_EQ(Services().Screen().Views().size(), 1u);
    EXPECT_FALSE(Services().Screen().Views()[0].filled);  // shown, but only its background
    EXPECT_FALSE(Services().Screen().Click());            // nothing to click
    StepSeconds(4.5);  // tried again 4 s after the failure, failed again 0.5 s later
    EXPECT_EQ(notes_, (std::vector<std::string>{"loadFailed 204", "loadFailed -1000"}));
    StepSeconds(4.5);
    EXPECT_EQ(notes_, (std::vector<std::string>{"loadFailed 204", "loadFailed -1000", "loaded", "revenuePaid"}));
    EXPECT_TRUE(Services().Screen().Views()[0].filled);
}

// Views are placed in screen pixels (origin at the bottom-left) from presets or from
// density-independent units, at the density of the device.
TEST_F(Mediation, ViewsArePlacedOnTheScreen) {
    StartMediation();
    engine::Device& device = H().GetEngine().GetDevice();
    device.SetScreenSize(1080, 1920);
    device.SetScreenDpi(480);  // 3 pixels per unit
    EXPECT_FLOAT_EQ(Ads().GetScreenDensity(), 3);
    EXPECT_FALSE(Ads().IsTablet());
    Ads().CreateBanner(Banner(), AdViewPosition::BottomCenter);
    Ads().SetBannerBackgroundColor(Banner(), engine::Color(0.2f, 0.4f, 0.6f));
    Ads().CreateMRec(MRec(), AdViewPosition::BottomCenter);
    Ads().ShowBanner(Banner());
    Ads().ShowMRec(MRec());
    StepSeconds(2);
    auto views = Services().Screen().Views();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].format, AdFormat::Banner);
    EXPECT_EQ(views[0].frame, (engine::Rect2{0, 0, 1080, 150}));  // the strip spans the width
    EXPECT_EQ(views[0].creative, (engine::Rect2{60, 0, 960, 150}));
    EXPECT_EQ(views[0].background, engine::Color(0.2f, 0.4f, 0.6f));
    EXPECT_TRUE(views[0].filled);
    EXPECT_EQ(views[1].format, AdFormat::MRec);
    EXPECT_EQ(views[1].frame, (engine::Rect2{90, 0, 900, 750}));

    Ads().UpdateMRecPosition(MRec(), 10, 20);  // top-left corner, in units from the top-left
    EXPECT_EQ(Services().Screen().Views()[1].frame, (engine::Rect2{30, 1920 - 60 - 750, 900, 750}));
    Ads().UpdateMRecPosition(MRec(), AdViewPosition::Centered);
    EXPECT_EQ(Services().Screen().Views()[1].frame, (engine::Rect2{90, 585, 900, 750}));

    // An adaptive banner spans the width at the height the utility gives.
    Ads().SetBannerExtraParameter(Banner(), "adaptive_banner", "true");
    float height = Ads().GetAdaptiveBannerHeight();
    EXPECT_EQ(height, Ads().GetAdaptiveBannerHeight(360));
    EXPECT_EQ(Services().Screen().Views()[0].creative, (engine::Rect2{0, 0, 1080, height * 3}));

    device.SetScreenSize(1600, 2560);
    device.SetScreenDpi(160);
    EXPECT_TRUE(Ads().IsTablet());
    EXPECT_EQ(Ads().GetAdaptiveBannerHeight(320), 50);
    EXPECT_EQ(Ads().GetAdaptiveBannerHeight(1600), 90);
}

// Clicking a view that shows an ad: clicked and expanded, then collapsed when the player is back.
TEST_F(Mediation, AClickedViewExpandsAndCollapses) {
    Use(R"({"mediation": {"mrec": {"loadLatency": 0}}})");
    StartMediation();
    Watch(Ads().MRec(), "");
    Ads().CreateMRec(MRec(), AdViewPosition::Centered);
    EXPECT_FALSE(Services().Screen().Click());  // hidden
    Ads().ShowMRec(MRec());
    Step(2);
    notes_.clear();
    EXPECT_TRUE(Services().Screen().Click());
    Step(3);
    EXPECT_EQ(notes_, (std::vector<std::string>{"clicked", "expanded", "collapsed"}));
}

TEST_F(Mediation, TheConsentFlowWaitsForThePlayersAnswer) {
    std::vector<std::string> results;
    auto done = [&](const std::optional<es::CmpError>& e) { results.push_back(e ? e->message : "answered"); };
    Ads().Cmp().ShowCmpForExistingUser(done);  // before start-up
    Step();
    ASSERT_EQ(results, (std::vector<std::string>{"The SDK is not initialised"}));
    StartMediation();
    Ads().Cmp().ShowCmpForExistingUser(done);
    EXPECT_TRUE(Ads().Cmp().IsDialogShown());
    Ads().Cmp().ShowCmpForExistingUser(done);
    StepSeconds(5);
    EXPECT_EQ(results.size(), 2u);  // only the second request's refusal
    EXPECT_FALSE(Ads().Cmp().HasUserConsent());
    EXPECT_TRUE(Ads().Cmp().Answer(es::ConsentChoice::Reject));
    EXPECT_FALSE(Ads().Cmp().IsDialogShown());
    EXPECT_FALSE(Ads().Cmp().Answer(es::ConsentChoice::Accept));
    Step();
    EXPECT_EQ(results.back(), "answered");
    EXPECT_EQ(Ads().Cmp().HasUserConsent(), std::optional<bool>(false));
}

TEST_F(Mediation, TheDebuggerListsEachUnitByFormatAndState) {
    Use(R"({"mediation": {"rewarded": {"fill": 0}}})");
    StartMediation();
    Ads().ShowMediationDebugger();
    EXPECT_TRUE(Ads().IsMediationDebuggerShown());
    Ads().LoadInterstitial(Inter());
    Ads().LoadRewardedAd(Rewarded());
    Ads().CreateBanner(Banner(), AdViewPosition::BottomCenter);
    Step();
    auto entries = Ads().DebuggerEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].state, "loading");
    StepSeconds(2);
    entries = Ads().DebuggerEntries();
    EXPECT_EQ(entries[0].format, AdFormat::Interstitial);
    EXPECT_EQ(entries[0].state, "ready");
    EXPECT_EQ(entries[1].format, AdFormat::Rewarded);
    EXPECT_EQ(entries[1].state, "not loaded");
    EXPECT_EQ(entries[1].failures, 1);
    EXPECT_EQ(entries[2].state, "ready, hidden");
}

}  // namespace
}  // namespace services_test
