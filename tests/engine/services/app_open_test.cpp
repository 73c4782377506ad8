// App-open ads and the app-state notifier.
#include <gtest/gtest.h>

#include "services_fixture.h"

namespace services_test {
namespace {

const std::string& Unit() { return es::BuildSettings::Get().appOpenAdUnitId; }

// The fixture turns each notification into a short line in notes_, so a test can compare a whole
// sequence at once. Initialize has to come before Load if the load is to succeed. Load then keeps
// the ad in ad_ and subscribes to its events, and the test shows the ad and steps frames until the
// notes it waits for arrive.
class AppOpen : public ServicesTest {
protected:
    es::AppOpenAdService& Aoa() { return Services().AppOpenAds(); }

    void Initialize() {
        bool done = false;
        // The callbacks append to notes_ and set plain locals without a lock, so they must come on
        // the thread that steps the frames.
        Aoa().SetRaiseAdEventsOnMainThread(true);
        Aoa().Initialize([&](const es::InitializationStatus&) {
            Note("initialized");
            done = true;
        });
        // The callback holds done by reference, so the method has to wait for it here; a later
        // call would write to a local that is gone.
        ASSERT_TRUE(StepUntil([&] { return done; }));
    }

    // Loads an ad; the notes tell the outcome, the ad is kept.
    void Load() {
        bool done = false;
        Aoa().Load(Unit(), es::AdRequest{}, [&](std::shared_ptr<es::AppOpenAd> ad, const std::optional<es::AdError>& e) {
            // A failure is noted with its code, as in "load failed 3"; -1 would mean that neither
            // an ad nor an error came.
            Note(ad ? "loaded" : "load failed " + std::to_string(e ? e->code : -1));
            // A failed load stores null here, and the tests read ad_ to learn the outcome. A
            // second Load replaces the ad of the first.
            ad_ = ad;
            done = true;
        });
        ASSERT_TRUE(StepUntil([&] { return done; }));
        if (!ad_) return;
        // The subscriptions are made before the caller can show the ad, so no event of the show is
        // missed.
        subs_.push_back(ad_->paid.Subscribe([this](const es::AdValue& v) {
            // The value is a whole number of millionths of the currency: a revenue of 0.0025 is
            // noted as "paid 2500 USD".
            Note("paid " + std::to_string(v.value) + " " + v.currencyCode);
        }));
        subs_.push_back(ad_->impressionRecorded.Subscribe([this] { Note("impression"); }));
        subs_.push_back(ad_->clicked.Subscribe([this] { Note("clicked"); }));
        subs_.push_back(ad_->fullScreenContentOpened.Subscribe([this] { Note("opened"); }));
        subs_.push_back(ad_->fullScreenContentClosed.Subscribe([this] { Note("closed"); }));
        subs_.push_back(ad_->fullScreenContentFailed.Subscribe([this](const es::AdError& e) { Note("failed: " + e.message); }));
    }

    std::shared_ptr<es::AppOpenAd> ad_;
};

TEST_F(AppOpen, NotificationsOfEachOutcomeComeInOrder) {
    struct Case {
        const char* name;
        const char* settings;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"shown", R"({"revenue": 0.0025})", {"initialized", "loaded", "opened", "impression", "paid 2500 USD", "closed"}},
        {"no fill", R"({"fill": 0})", {"initialized", "load failed 3"}},
        {"load error", R"({"fill": ["error"]})", {"initialized", "load failed 2"}},
        {"display failure", R"({"displayFailure": 1})", {"initialized", "loaded", "failed: The ad could not be shown."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's settings become the value of "appOpen", for example {"appOpen": {"fill": 0}}.
        Use(std::string(R"({"appOpen": )") + c.settings + "}");
        Initialize();
        Load();
        if (ad_) {
            ASSERT_TRUE(ad_->CanShowAd());
            ad_->Show();
            // No frame has been stepped since Show, so the ad is used up by the call itself and
            // not by a later notification.
            EXPECT_FALSE(ad_->CanShowAd());  // an ad shows once
            // A show ends with "closed" or with a note that begins with "failed"; rfind with
            // position 0 matches only at the start.
            ASSERT_TRUE(StepUntil([&] { return Heard("closed") || notes_.back().rfind("failed", 0) == 0; }));
            // The extra half second gives a surplus notification time to arrive and spoil the
            // comparison below.
            StepSeconds(0.5);
        }
        EXPECT_EQ(notes_, c.expected);
        // Every case starts with empty notes, or its expected list would have to include those
        // before it. The subscriptions and the ad are dropped before the restart, so the test
        // holds nothing from the run that ends.
        subs_.clear();
        notes_.clear();
        ad_.reset();
        H().Restart();
    }
}

TEST_F(AppOpen, TheAdIsUpUntilClosedAndCanBeClicked) {
    Use(R"({"appOpen": {"closeAfter": 1, "duration": 30, "loadLatency": 2}})");
    Initialize();
    double asked = Now();
    Load();
    // The tolerance is 0.025 s, one and a half frames at 60 a second, since the end of a load is
    // only noticed at a step.
    EXPECT_NEAR(Now() - asked, 2, 1.5 / 60);  // the load's latency, in frame time
    ad_->Show();
    Step();
    auto up = Services().Screen().FullScreen();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, es::FullScreenAdKind::AppOpen);
    EXPECT_TRUE(Services().Screen().Click());
    // This second reaches closeAfter but stays far below the duration of 30, so the ad closes by
    // the call to Close and not by its time.
    StepSeconds(1);
    EXPECT_TRUE(Services().Screen().Close());
    Step();
    EXPECT_EQ(notes_.back(), "closed");
    EXPECT_TRUE(Heard("clicked"));
    EXPECT_NE(ad_->GetResponseInfo().ToString().find("Trinkit Test Ads"), std::string::npos);
}

TEST_F(AppOpen, AnAdCannotShowOverAnotherFullScreenAdOrOnceDestroyed) {
    Use(R"({"appOpen": {"loadLatency": 0}, "mediation": {"interstitial": {"loadLatency": 0}}})");
    StartMediation();
    // Nothing waits for this load directly; the frames stepped in Initialize and Load give it time
    // to finish, as its latency is 0.
    Ads().LoadInterstitial(es::BuildSettings::Get().interstitialAdUnitId);
    Initialize();
    Load();
    Ads().ShowInterstitial(es::BuildSettings::Get().interstitialAdUnitId);
    // The interstitial was shown first, so this show is the one refused, and it is reported as a
    // failure while the interstitial stays up.
    ad_->Show();
    Step();
    EXPECT_TRUE(Heard("failed: Another full-screen ad is showing."));
    EXPECT_EQ(Services().Screen().FullScreen()->kind, es::FullScreenAdKind::Interstitial);

    notes_.clear();
    Load();
    // Load has already subscribed to the new ad, so the silence checked below is not for want of a
    // listener.
    ad_->Destroy();
    EXPECT_FALSE(ad_->CanShowAd());
    ad_->Show();
    StepSeconds(1);
    EXPECT_EQ(notes_, (std::vector<std::string>{"loaded"}));  // a destroyed ad tells nothing more
}

TEST_F(AppOpen, LoadsNeedTheSdkAndAWellFormedUnit) {
    std::optional<es::AdError> error;
    auto load = [&](const std::string& unit) {
        // Without the reset, the code from the previous call could pass for an answer to this one.
        error.reset();
        Aoa().Load(unit, {}, [&](std::shared_ptr<es::AppOpenAd> ad, const std::optional<es::AdError>& e) {
            EXPECT_FALSE(ad);
            error = e;
        });
        StepSeconds(0.1);
        // No case expects -1, so a callback that never comes fails the test.
        return error ? error->code : -1;
    };
    // The unit is well formed here, so code 0 comes from the missing initialisation alone.
    EXPECT_EQ(load(Unit()), 0);
    Initialize();
    for (const std::string& bad : std::vector<std::string>{"pub-123/456", "pub-5813934307032846-9341724361", "ca-" + Unit(), Unit() + "0", ""})
        EXPECT_EQ(load(bad), 1) << bad;
}

// Pause and resume reach the subscribers as background and foreground, at the next boundary.
TEST_F(AppOpen, TheAppStateNotifierTellsEachChange) {
    std::vector<std::string> states;
    subs_.push_back(Services().AppState().AppStateChanged().Subscribe([&](es::AppState s) {
        Note("state");
        states.push_back(es::AppStateName(s));
    }));
    es::AppStateNotifier& notifier = Services().AppState();
    // Feed(true) means paused. The call only records the change; subscribers hear of it in the
    // next Step.
    notifier.Feed(true);
    EXPECT_TRUE(states.empty());
    Step();
    notifier.Feed(true);   // no change
    notifier.Feed(false);
    notifier.Feed(false);
    Step();
    // Two changes within one frame are both delivered, in order, and do not cancel out. With the
    // single change from each of the two earlier frames, that makes four states.
    notifier.Feed(true);
    notifier.Feed(false);
    Step();
    EXPECT_EQ(states, (std::vector<std::string>{"Background", "Foreground", "Background", "Foreground"}));
    EXPECT_EQ(notifier.State(), es::AppState::Foreground);
}

}  // namespace
}  // namespace services_test
