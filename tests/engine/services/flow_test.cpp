// The services as the game uses them, end to end: start-up, ads of every format with their
// revenue reported to analytics and attribution, the remote configuration. Nothing of it runs off
// the main thread except the dependency check's continuation, and no key or ad unit id reaches
// the log or the events database.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "services_fixture.h"

namespace services_test {
namespace {

using namespace std::chrono_literals;

// RunTheGame wires the services together through callbacks, waits until everything is loaded and
// configured, and then shows the interstitial, the rewarded ad and the app-open ad one after
// another. The callbacks leave their traces in notes_ and in the members below, which the tests
// compare with the events database and the log.
class Flow : public ServicesTest {
protected:
    // What the game's managers do, in short.
    void RunTheGame() {
        const es::BuildSettings& b = es::BuildSettings::Get();
        es::MediationService& ads = Ads();
        es::AnalyticsService& analytics = Services().Analytics();
        es::AttributionService& af = Services().Attribution();
        // Events raised before analytics is ready wait in a queue, as the game keeps them.
        auto impression = [this, &analytics](std::vector<es::Parameter> p) {
            if (ready_) analytics.LogEvent("ad_impression", p);
            else queued_.push_back(std::move(p));
        };
        // The lambda keeps its own copy of impression, because the subscriptions outlive this
        // method and its locals. Every call makes one analytics impression and one revenue report,
        // so the two counts must agree at the end.
        auto revenue = [this, impression](const std::string& unit, const es::AdInfo& info) {
            Note("revenue");
            impression({{"ad_format", info.adFormat},
                        {"ad_unit_name", unit},
                        {"ad_source", info.networkName},
                        {"value", info.revenue}});
            Services().AdRevenue().LogAdRevenue("net", es::MediationNetwork::EngineMediation, info.revenue, "USD",
                                                {{"ad_unit_name", info.adUnitIdentifier}});
        };
        // The subscription comes before InitializeSdk, so the notification that starts all the
        // loading cannot be missed.
        subs_.push_back(ads.SdkInitialized().Subscribe([&, this](const es::SdkConfiguration&) {
            Note("initialized");
            ads.LoadInterstitial(b.interstitialAdUnitId);
            ads.LoadRewardedAd(b.rewardedAdUnitId);
            ads.CreateBanner(b.bannerAdUnitId, es::AdViewPosition::BottomCenter);
            ads.SetBannerExtraParameter(b.bannerAdUnitId, "adaptive_banner", "true");
            ads.CreateMRec(b.mrecAdUnitId, es::AdViewPosition::BottomCenter);
            ads.ShowBanner(b.bannerAdUnitId);
            ads.ShowMRec(b.mrecAdUnitId);
        }));
        // The braced list needs one element type, so the pointer to the rewarded events is cast to
        // the base that both share.
        for (es::FullScreenAdEvents* e : {&ads.Interstitial(), static_cast<es::FullScreenAdEvents*>(&ads.Rewarded())}) {
            subs_.push_back(e->revenuePaid.Subscribe(revenue));
            subs_.push_back(e->loaded.Subscribe([this](const std::string&, const es::AdInfo&) { Note("loaded"); }));
            subs_.push_back(e->hidden.Subscribe([this](const std::string&, const es::AdInfo&) { Note("hidden"); }));
        }
        subs_.push_back(ads.Banner().revenuePaid.Subscribe(revenue));
        subs_.push_back(ads.MRec().revenuePaid.Subscribe(revenue));
        subs_.push_back(ads.Rewarded().receivedReward.Subscribe([this](const std::string&, const es::Reward&, const es::AdInfo&) {
            Note("reward");
        }));
        ads.SetSdkKey(b.mediationSdkKey);
        ads.InitializeSdk();

        es::AppOpenAdService& aoa = Services().AppOpenAds();
        aoa.SetRaiseAdEventsOnMainThread(true);
        aoa.Initialize([&, this](const es::InitializationStatus&) {
            Note("aoa initialized");
            aoa.Load(b.appOpenAdUnitId, {}, [this](std::shared_ptr<es::AppOpenAd> ad, const std::optional<es::AdError>&) {
                Note("aoa loaded");
                appOpen_ = ad;
                if (!ad) return;
                subs_.push_back(ad->fullScreenContentClosed.Subscribe([this] { Note("aoa closed"); }));
                subs_.push_back(ad->paid.Subscribe([this](const es::AdValue&) { Note("aoa paid"); }));
                // The response text is kept because it too is searched for secrets later.
                log_ = ad->GetResponseInfo().ToString();
            });
        });

        // This continuation runs off the main thread, so it touches only atomics of the fixture;
        // the nested ones return to the main thread before they use notes_ and capping_.
        analytics.CheckAndFixDependenciesAsync().ContinueWith([&, this](const es::Task<es::DependencyStatus>& t) {
            offMainContinuations_ += std::this_thread::get_id() != main_;
            if (t.Result() != es::DependencyStatus::Available) return;
            analytics.DefaultInstance();
            // The flag is set after DefaultInstance, so once the main thread sees it, analytics
            // can take events.
            ready_ = true;
            Services().RemoteConfig().FetchAsync(0s).ContinueWithOnMainThread([this](const es::Task<>&) {
                Note("fetched");
                Services().RemoteConfig().ActivateAsync().ContinueWithOnMainThread([this](const es::Task<bool>&) {
                    Note("activated");
                    // The value is read only after activation. Until then capping_ is 0, which the
                    // wait below takes as not yet configured, so the settings must give a value
                    // above 0.
                    capping_ = Services().RemoteConfig().GetValue("interstitial_capping").LongValue();
                });
            });
        });
        af.InitSdk(b.attributionDevKey, b.attributionAppId);
        af.StartSdk();
        Services().AdRevenue().Start();

        ASSERT_TRUE(StepUntilSettled([&] { return ads.IsInterstitialReady(b.interstitialAdUnitId) && appOpen_ && ready_ &&
                                           capping_ > 0 && ads.IsRewardedAdReady(b.rewardedAdUnitId); }));
        // With ready_ set, impressions now go straight to analytics and the queue no longer grows
        // while it is sent.
        for (auto& p : queued_) analytics.LogEvent("ad_impression", p);
        ads.ShowInterstitial(b.interstitialAdUnitId);
        ASSERT_TRUE(StepUntil([&] { return Heard("hidden"); }));
        ads.ShowRewardedAd(b.rewardedAdUnitId, "button_hint");
        // The rewarded ad also notes "hidden", but the interstitial has already left that note, so
        // the wait is for "reward" instead.
        ASSERT_TRUE(StepUntil([&] { return Heard("reward"); }));
        // The reward can come while the ad is still up, and the app-open ad cannot be shown over
        // another full-screen ad.
        ASSERT_TRUE(StepUntil([&] { return !Services().Screen().FullScreen(); }));
        Services().AppState().Feed(true);
        Services().AppState().Feed(false);
        appOpen_->Show();
        ASSERT_TRUE(StepUntil([&] { return Heard("aoa closed"); }));
        af.SendEvent("af_inters_displayed", {});
        Step();
    }

    std::shared_ptr<es::AppOpenAd> appOpen_;
    // Both atomics are written by the continuation off the main thread and read on the main
    // thread.
    std::atomic<bool> ready_{false};
    std::vector<std::vector<es::Parameter>> queued_;
    std::atomic<int> offMainContinuations_{0};
    int64_t capping_ = 0;
    std::string log_;
};

TEST_F(Flow, TheGamesUseOfEveryServiceKeepsItsSecrets) {
    Use(R"({"remoteConfig": {"values": {"interstitial_capping": 30}}})");
    RunTheGame();
    EXPECT_EQ(capping_, 30);
    EXPECT_EQ(offMainContinuations_, 1);
    EXPECT_TRUE(Heard("aoa paid"));

    Services().Events().Flush();
    es::EventQuery q;
    auto rows = es::QueryEvents(Services().Events().File(), q).rows;
    int impressions = 0, reports = 0;
    for (const auto& r : rows) {
        impressions += r.name == "ad_impression";
        reports += r.service == "ad-revenue";
    }
    // This is a lower bound, because the banner and the medium rectangle may refresh and pay again
    // during the run.
    EXPECT_GE(impressions, 4);  // interstitial, rewarded, banner, medium rectangle
    EXPECT_EQ(impressions, reports);

    // Nothing holds a secret: not the log, not a row, not a byte of the database files.
    H().GetEngine().Quit();
    std::string bytes;
    for (const char* name : {"events.db", "events.db-wal"}) {
        // If the -wal file is gone after the shutdown, the stream fails to open and adds no bytes.
        std::ifstream in(H().DataDir() / name, std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), {});
    }
    // An empty or tiny read would pass the search below without proving anything.
    EXPECT_GT(bytes.size(), 4096u);
    for (const auto& [secret, label] : es::BuildSettings::Get().Secrets()) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(H().Log().ContainsSubstring(secret));
        EXPECT_EQ(bytes.find(secret), std::string::npos);
        EXPECT_EQ(log_.find(secret), std::string::npos);
        for (const auto& r : rows) EXPECT_EQ(r.parameters.find(secret), std::string::npos) << r.parameters;
    }
    // Finding the label shows that an ad unit id did reach the recorder and was replaced, not that
    // none was ever sent.
    bool labelled = false;
    for (const auto& r : rows) labelled |= r.parameters.find("[interstitial ad unit]") != std::string::npos;
    EXPECT_TRUE(labelled);
}

// A caller's text that the log quotes is shown without the secrets in it.
TEST_F(Flow, LogLinesThatQuoteACallerHideTheSecrets) {
    const std::string& unit = es::BuildSettings::Get().rewardedAdUnitId;
    // Each call earns one warning: this one comes before DefaultInstance, the next has a hyphen in
    // the event name, and the last has one in a parameter name.
    Services().Analytics().LogEvent("early_" + unit);
    Services().Analytics().DefaultInstance();
    Services().Analytics().LogEvent("bad-" + unit);
    Services().Analytics().LogEvent("ok", {{"bad-" + unit, "x"}});
    EXPECT_EQ(H().Log().Count(engine::LogLevel::Warning), 3);
    EXPECT_FALSE(H().Log().ContainsSubstring(unit));
    EXPECT_TRUE(H().Log().ContainsSubstring("bad-[rewarded ad unit]"));
}

// Calls from another thread are refused with an error, and touch nothing.
TEST_F(Flow, MainThreadCallsFromAnotherThreadAreRefused) {
    // Mediation is started first, so a refused load can only be due to the thread it was called
    // from.
    StartMediation();
    std::atomic<bool> done{false};
    Services().GetExecutors()->worker.Post([&] {
        Ads().LoadInterstitial(es::BuildSettings::Get().interstitialAdUnitId);
        Services().Screen().Close();
        Services().AppState().Feed(true);
        done = true;
    });
    for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(done);
    // Two seconds of frames give a load that was wrongly accepted time to show up in the entries.
    StepSeconds(2);
    EXPECT_TRUE(Ads().DebuggerEntries().empty());
    // There is one error for each of the three calls.
    EXPECT_EQ(H().Log().Count(engine::LogLevel::Error), 3);
    EXPECT_TRUE(H().Log().Contains(engine::LogLevel::Error,
                                   "Services: LoadInterstitial must be called on the main thread; it is ignored"));
}

}  // namespace
}  // namespace services_test
