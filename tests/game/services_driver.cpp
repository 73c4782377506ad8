/*
 * Two drivers give the same test bodies one interface over two backends. The local one forwards to
 * the running services system and reads its screen, debugger entries and event file. The fake one
 * picks up the requests the recording fake has collected and answers them from the fake's frame
 * hook, taking latencies and outcomes from the current settings and raising the fake's events. On
 * that side closing, clicking and pausing only set state that the next frame turns into events, so
 * a test must let a frame run before it expects the notification. Due times there are measured on
 * the game's clock, and per-format state sits in arrays indexed by the Format value.
 */
#include "services_driver.h"

#include <chrono>
#include <cmath>
#include <future>
#include <random>

#include "engine/content/resources.h"
#include "engine/services/build_settings.h"
#include "engine/services/services.h"
#include "services_game_fixture.h"

namespace services_game_test {

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Local ? "Local" : "Fake";
}

namespace {

// ---- the local services: their settings and controls -----------------------------------------

class LocalDriver final : public ServicesDriver {
  public:
    explicit LocalDriver(ServicesGame& game) : game_(game) {}
    // Looked up at each call instead of being kept, so the driver follows whichever system is
    // current. One must be current whenever a method of this driver runs.
    es::ServicesSystem& Services() { return *es::ServicesSystem::Current(); }

    void Use(es::ServiceSettings settings) override { Services().UseSettings(std::move(settings)); }
    std::optional<FullScreenAd> FullScreen() override {
        auto ad = Services().Screen().FullScreen();
        if (!ad) return std::nullopt;
        return ad->kind;
    }
    bool CanClose() override {
        auto ad = Services().Screen().FullScreen();
        return ad && ad->CloseButtonShown();
    }
    void Close() override { ASSERT_TRUE(Services().Screen().Close()); }
    void Click() override { ASSERT_TRUE(Services().Screen().Click()); }
    // The two format enums are separate types and are matched by number. A format without a
    // debugger entry counts as 0 loads.
    int Loads(Format format) override {
        for (const auto& e : Services().Mediation().DebuggerEntries())
            if (static_cast<int>(e.format) == static_cast<int>(format)) return e.loads;
        return 0;
    }
    bool ViewShown(Format format) override {
        for (const auto& v : Services().Screen().Views())
            if (static_cast<int>(v.format) == static_cast<int>(format)) return true;
        return false;
    }
    // Frames are measured upwards from the bottom of the screen, so the distance from the top is
    // the screen height less the frame's upper edge. On a screen 1920 high, an upper edge at 1920
    // gives 0 and one at 250 gives 1670.
    std::optional<float> MRecTop() override {
        for (const auto& v : Services().Screen().Views())
            if (v.format == es::AdFormat::MRec)
                return static_cast<float>(game_.h->GetEngine().GetDevice().ScreenHeight()) - v.frame.Max().y;
        return std::nullopt;
    }
    void AppPaused(bool paused) override { Services().AppState().Feed(paused); }
    bool InBackground() override { return Services().AppState().State() == es::AppState::Background; }
    bool AttributionStarted() override { return Services().Attribution().IsStarted(); }
    bool AdRevenueStarted() override { return Services().AdRevenue().IsStarted(); }
    bool ConsentDialogShown() override { return Services().Mediation().Cmp().IsDialogShown(); }
    // The flush comes first so that events still held in memory are in the file when it is
    // queried. A status other than Ok or Missing fails the test but does not stop it, so the rows
    // that were read are still returned.
    std::vector<Row> Events(const std::string& service) override {
        Services().Events().Flush();
        es::EventQuery q;
        q.service = service;
        es::EventQueryResult r = es::QueryEvents(Services().Events().File(), q);
        if (r.status == es::EventQueryResult::Status::Missing) return {};  // nothing was recorded
        EXPECT_EQ(r.status, es::EventQueryResult::Status::Ok) << r.message;
        std::vector<Row> rows;
        for (const auto& e : r.rows) rows.push_back({e.service, e.name, nlohmann::ordered_json::parse(e.parameters)});
        return rows;
    }
    // The promise is shared with the posted job: if the wait gives up after ten seconds and this
    // method returns, a job that runs later still has a live promise to set. When Post returns
    // false there is no wait, since no job would fulfil the promise.
    void DrainWorker() override {
        auto done = std::make_shared<std::promise<void>>();
        auto finished = done->get_future();
        if (Services().GetExecutors()->worker.Post([done] { done->set_value(); })) {
            ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        }
    }

  private:
    ServicesGame& game_;
};

// LocalDriver matches these formats by number in Loads and ViewShown, so reordering either enum
// would otherwise make it report another format's figures without any error.
static_assert(static_cast<int>(es::AdFormat::Interstitial) == static_cast<int>(Format::Interstitial) &&
                  static_cast<int>(es::AdFormat::Rewarded) == static_cast<int>(Format::Rewarded) &&
                  static_cast<int>(es::AdFormat::Banner) == static_cast<int>(Format::Banner) &&
                  static_cast<int>(es::AdFormat::MRec) == static_cast<int>(Format::MRec),
              "the local mediation's formats are counted as the fake's");

// ---- the recording fake: its requests answered as the settings say ---------------------------

using recording_services::FakeAppOpenAd;
using recording_services::RecordingServices;

// The fake holds the requests, ready flags and event lists, while this class holds what was
// started, drawn and shown. The fake's hooks capture this, so the driver must stay at one address
// and be destroyed before the fake, which its destructor still writes to.
class FakeDriver final : public ServicesDriver {
  public:
    explicit FakeDriver(ServicesGame& game) : game_(game), fake_(*RecordingServices::Current()) {
        fake_.clock = [this] { return game_.Now(); };
        fake_.onFrame = [this] { Answer(); };
        // The run's settings file, as the local services read it.
        es::ServiceSettings settings;
        // Without a settings file the default-constructed settings are used.
        if (auto file = engine::Runtime::Current().Get<engine::Resources>().Locate(es::kSettingsFile))
            settings = es::LoadServiceSettings(*file, es::kSettingsFile);
        Use(std::move(settings));
    }
    // Both hooks hold a pointer to this driver and have to go with it. The clock is replaced by a
    // callable instead of being emptied, so the fake can still ask for the time afterwards.
    ~FakeDriver() override {
        fake_.onFrame = nullptr;
        fake_.clock = [] { return 0.0; };
    }

    // Restarts the formats' draw counters and the generator. All formats share that one generator,
    // seeded from the interstitial settings, so an extra random draw for one can change what
    // another gets. Pending loads and an ad on screen are kept, and their due times follow the new
    // settings, because latencies are added when a request is checked and not when it is made.
    void Use(es::ServiceSettings settings) override {
        s_ = std::move(settings);
        drawn_ = {};
        rng_.seed(static_cast<std::mt19937::result_type>(s_.mediation.interstitial.seed));
    }
    std::optional<FullScreenAd> FullScreen() override {
        if (!onScreen_) return std::nullopt;
        switch (onScreen_->format) {
            case Format::Rewarded: return FullScreenAd::Rewarded;
            case Format::AppOpen: return FullScreenAd::AppOpen;
            default: return FullScreenAd::Interstitial;
        }
    }
    // An ad shown at 10 with closeAfter 5 can be closed from 15 on. Once closing is set this is
    // false, although FullScreen still reports the ad until the next frame removes it.
    bool CanClose() override {
        return onScreen_ && !onScreen_->closing && Reached(onScreen_->shownAt + Settings(onScreen_->format).closeAfter);
    }
    void Close() override {
        ASSERT_TRUE(onScreen_ && !onScreen_->closing);
        onScreen_->closing = true;  // its close arrives at the next frame boundary
    }
    // The click is a flag and not a count, so several clicks before one frame raise a single
    // event.
    void Click() override {
        ASSERT_TRUE(onScreen_ && !onScreen_->closing);
        onScreen_->clicked = true;
    }
    // Accept runs first so that a load asked for since the last frame is already counted. App-open
    // loads are counted differently: AnswerAppOpen adds them when their latency has passed.
    int Loads(Format format) override {
        Accept();  // as the call was made
        return started_[static_cast<int>(format)];
    }
    bool ViewShown(Format format) override {
        const auto& v = fake_.views[static_cast<int>(format)];
        return v.created && v.visible;
    }
    // The fake's density is 1: a unit is a pixel.
    std::optional<float> MRecTop() override {
        const auto& v = fake_.views[static_cast<int>(Format::MRec)];
        if (!ViewShown(Format::MRec)) return std::nullopt;
        if (v.positionDp) return v.positionDp->y;
        // Used only when no explicit position was given. On a screen 1920 high the centred presets
        // give (1920 - 250) / 2 = 835, and the presets left to the default give 1920 - 250 = 1670.
        float screen = static_cast<float>(game_.h->GetEngine().GetDevice().ScreenHeight()), height = 250;
        switch (v.preset) {
            case es::AdViewPosition::TopLeft:
            case es::AdViewPosition::TopCenter:
            case es::AdViewPosition::TopRight: return 0.0f;
            case es::AdViewPosition::Centered:
            case es::AdViewPosition::CenterLeft:
            case es::AdViewPosition::CenterRight: return (screen - height) / 2;
            default: return screen - height;
        }
    }
    // The state changes at once, so InBackground answers straight away, and the notification waits
    // in stateDue_. Repeating the current state queues nothing. Only the latest change is kept:
    // pausing and resuming before a frame raises Foreground alone.
    void AppPaused(bool paused) override {
        es::AppState next = paused ? es::AppState::Background : es::AppState::Foreground;
        if (next != state_) stateDue_ = state_ = next;
    }
    bool InBackground() override { return state_ == es::AppState::Background; }
    bool AttributionStarted() override { return fake_.attributionStarted; }
    bool AdRevenueStarted() override { return fake_.adRevenueStarted; }
    bool ConsentDialogShown() override { return fake_.cmpShown > 0; }
    // An empty service name selects the rows of all services. Ids are hidden in each row's own
    // copy of the parameters, so the fake's record keeps the real ones.
    std::vector<Row> Events(const std::string& service) override {
        std::vector<Row> rows;
        for (const auto& e : fake_.Sent()) {
            if (!service.empty() && e.service != service) continue;
            Row row{e.service, e.name, e.parameters};
            Hide(row.parameters);
            rows.push_back(std::move(row));
        }
        return rows;
    }
    void DrainWorker() override { ASSERT_TRUE(fake_.WaitForWorker()); }

  private:
    // One showing of a full-screen ad. appOpen is set only for app-open ads and does not own the
    // ad; appOpenAds_ keeps it alive. rewardLate carries a drawn reward over to the close, and
    // closing marks an ad that the next AnswerFullScreen removes.
    struct OnScreen {
        Format format;
        double shownAt;
        es::AdInfo info;
        FakeAppOpenAd* appOpen = nullptr;
        bool rewardDrawn = false, rewardLate = false, closing = false, clicked = false;
    };

    // The small tolerance absorbs rounding in summed frame times. Adding 0.1 ten times gives
    // slightly less than 1.0, and without it an answer due at 1.0 would slip to the following
    // frame.
    bool Reached(double t) const { return game_.Now() + 1e-7 >= t; }
    // Whatever is neither rewarded nor app-open gets the interstitial settings, so code that may
    // meet a banner or medium rectangle has to go through LoadSettings.
    const es::FullScreenAdSettings& Settings(Format f) const {
        if (f == Format::Rewarded) return s_.mediation.rewarded;
        if (f == Format::AppOpen) return s_.appOpen;
        return s_.mediation.interstitial;
    }
    const es::AdLoadSettings& LoadSettings(Format f) const {
        if (f == Format::Banner) return s_.mediation.banner;
        if (f == Format::MRec) return s_.mediation.mrec;
        return Settings(f);
    }
    static std::string Unit(Format f) {
        const es::BuildSettings& b = es::BuildSettings::Get();
        switch (f) {
            case Format::Interstitial: return b.interstitialAdUnitId;
            case Format::Rewarded: return b.rewardedAdUnitId;
            case Format::Banner: return b.bannerAdUnitId;
            case Format::MRec: return b.mrecAdUnitId;
            case Format::AppOpen: return b.appOpenAdUnitId;
        }
        return {};
    }
    // Revenue comes from the format's settings, so it is the same whichever network filled.
    es::AdInfo Info(Format f, const std::string& network, const std::string& placement = {}) const {
        return {Unit(f), recording_services::FormatName(f), network, "", placement, LoadSettings(f).revenue};
    }
    // The ids as the events database hides them.
    static void Hide(nlohmann::ordered_json& j) {
        // Replaces only strings that equal a whole id, at any depth of objects and arrays; keys
        // are left alone. An id "abc" labelled "unit" becomes "[unit]". Empty ids are skipped
        // because they would match every empty string.
        if (j.is_string()) {
            for (const auto& [secret, label] : es::BuildSettings::Get().Secrets())
                if (!secret.empty() && j.get<std::string>() == secret) j = "[" + label + "]";
        } else if (j.is_structured()) {
            for (auto& element : j) Hide(element);
        }
    }
    // The network of the waterfall that fills, or the outcome of the last one asked.
    es::Fill DrawWaterfall(Format f, std::string& network) {
        // The main network is asked first, then the waterfall in order, stopping at the first
        // fill. With network A, waterfall B and C, and outcomes NoFill then Ok, the result is B
        // and C is not asked. Each network asked is a separate draw on the format's counter, so
        // that one load takes two draws.
        const es::AdLoadSettings& s = LoadSettings(f);
        std::vector<std::string> networks{s.network};
        networks.insert(networks.end(), s.waterfall.begin(), s.waterfall.end());
        es::Fill fill = es::Fill::NoFill;
        for (const auto& n : networks) {
            fill = s.fill.Draw(rng_, drawn_[static_cast<int>(f)].fill);
            network = n;
            if (fill == es::Fill::Ok) break;
        }
        return fill;
    }
    static es::ErrorInfo FillError(es::Fill fill) {
        if (fill == es::Fill::NoFill) return {es::AdErrorCode::NoFill, "No fill"};
        return {es::AdErrorCode::NetworkError, "The ad server could not be reached"};
    }
    bool Fails(const es::FailureOutcomes& o, size_t& drawn) { return o.Draw(rng_, drawn) == es::Failure::Yes; }

    // The frame boundary: every request whose time has come is answered.
    void Answer() {
        // The due state is cleared before it is raised, so a change made while handlers run stays
        // queued for the next frame. The order below matters too: a show requested from a loaded
        // handler can be answered in this same frame, while a load requested from a hidden handler
        // waits for the next one.
        if (stateDue_) fake_.RaiseAppState(*std::exchange(stateDue_, std::nullopt));
        AnswerMediation();
        AnswerFullScreen();
        AnswerAppOpen();
        AnswerAnalytics();
    }

    // The loads asked for since: one at a time a format, none while an ad is ready; a view loads
    // once, when it is made. Nothing is answered between the calls and this, so it counts them
    // as at the call.
    void Accept() {
        // Taking the whole list leaves the fake's empty, so calling this from Loads and again from
        // the frame counts nothing twice. Two interstitial requests before one frame start one
        // load; the second is dropped without an event. Latency still runs from the time of the
        // request, not from its acceptance here.
        for (const auto& asked : std::exchange(fake_.loads, {})) {
            int f = static_cast<int>(asked.format);
            if (loading_[f] || fake_.ready[f]) continue;
            loading_[f] = true;
            ++started_[f];
            timedLoads_.push_back(asked);
        }
        for (Format f : {Format::Banner, Format::MRec}) {
            int i = static_cast<int>(f);
            if (fake_.views[i].created && !viewStarted_[i]) {
                viewStarted_[i] = true;
                ++started_[i];
            }
        }
    }

    void AnswerMediation() {
        if (fake_.initializeAsked && !fake_.configuration.isSuccessfullyInitialized &&
            Reached(fake_.initializeAt + s_.mediation.initLatency)) {
            // The configuration is filled in before the event so that handlers can read it. It
            // also sets the flag tested above, which keeps the initialization from being answered
            // again.
            fake_.configuration = {true, s_.mediation.countryCode, s_.mediation.consentGeography};
            fake_.RaiseInitialized();
        }
        // Runs after the initialized event so that loads requested by its handlers are taken up in
        // this frame and, with no latency, answered in it.
        Accept();
        // Events are raised while timedLoads_ is being walked. That works because a load requested
        // by a handler goes into the fake's list and not into this vector. Only Accept adds here,
        // so a handler must not reach it, for instance through Loads.
        std::erase_if(timedLoads_, [this](const RecordingServices::Asked& asked) {
            if (!Reached(asked.at + LoadSettings(asked.format).loadLatency)) return false;
            int f = static_cast<int>(asked.format);
            loading_[f] = false;
            std::string network;
            es::Fill fill = DrawWaterfall(asked.format, network);
            if (fill == es::Fill::Ok) {
                // Marked ready before loaded is raised, so a handler that checks the ad at once
                // finds it ready.
                fake_.ready[f] = true;
                readyAt_[f] = game_.Now();
                network_[f] = network;
                fake_.EventsOf(asked.format).loaded.Raise(Unit(asked.format), Info(asked.format, network));
            } else {
                fake_.EventsOf(asked.format).loadFailed.Raise(Unit(asked.format), FillError(fill));
            }
            return true;
        });
        for (Format f : {Format::Interstitial, Format::Rewarded}) {
            int i = static_cast<int>(f);
            // An interstitial ready at 100 with expireAfter 60 is gone at 160; zero or less means
            // it does not expire. Expiry raises no event, but clearing the flag lets Accept start
            // the next load.
            double expire = Settings(f).expireAfter;
            if (fake_.ready[i] && expire > 0 && Reached(readyAt_[i] + expire)) fake_.ready[i] = false;
        }
        // Banners and medium rectangles: one load each, paid once shown.
        for (Format f : {Format::Banner, Format::MRec}) {
            int i = static_cast<int>(f);
            const auto& v = fake_.views[i];
            if (!v.created) continue;
            if (!viewAnswered_[i] && Reached(v.createdAt + LoadSettings(f).loadLatency)) {
                viewAnswered_[i] = true;
                std::string network;
                es::Fill fill = DrawWaterfall(f, network);
                viewFilled_[i] = fill == es::Fill::Ok;
                network_[i] = network;
                if (viewFilled_[i]) fake_.ViewEventsOf(f).loaded.Raise(Unit(f), Info(f, network));
                else fake_.ViewEventsOf(f).loadFailed.Raise(Unit(f), FillError(fill));
            }
            // v refers to the fake's own view, so one that the loaded handler has just made
            // visible is paid in this same pass. Hiding and showing it again does not pay twice.
            if (viewFilled_[i] && v.visible && !viewPaid_[i]) {
                viewPaid_[i] = true;
                fake_.ViewEventsOf(f).revenuePaid.Raise(Unit(f), Info(f, network_[i]));
            }
        }
    }

    void AnswerFullScreen() {
        for (const auto& asked : std::exchange(fake_.shows, {})) {
            int f = static_cast<int>(asked.format);
            es::FullScreenAdEvents& events = fake_.EventsOf(asked.format);
            es::AdInfo info = Info(asked.format, network_[f], asked.placement);
            std::string unit = Unit(asked.format);
            auto fail = [&](es::AdErrorCode code, const char* message) {
                events.displayFailed.Raise(unit, es::ErrorInfo{code, message}, info);
            };
            // The order decides both the error and the draws: the first two refusals consume no
            // display draw, so they do not shift later outcomes. If two ready ads are shown before
            // one frame, the first goes up and the second fails as already showing.
            if (!asked.wasReady) fail(es::AdErrorCode::AdNotReady, "No ad is ready to show");
            else if (onScreen_) fail(es::AdErrorCode::FullScreenAdAlreadyShowing, "Another full-screen ad is showing");
            else if (Fails(Settings(asked.format).displayFailure, drawn_[f].display))
                fail(es::AdErrorCode::DisplayFailed, "The ad could not be displayed");
            else {
                // Recorded before the events, so a handler that looks at the screen finds the ad
                // there. An ad put up here also goes through the checks after the loop in this
                // frame.
                onScreen_ = OnScreen{asked.format, game_.Now(), info};
                events.displayed.Raise(unit, info);
                events.revenuePaid.Raise(unit, info);
                if (Settings(asked.format).backgroundWhileShown) AppPausedNow(true);
            }
        }
        if (!onScreen_) return;
        OnScreen& shown = *onScreen_;
        const es::FullScreenAdSettings& s = Settings(shown.format);
        // The ad is moved out of onScreen_ before any event, so handlers see an empty screen; from
        // then on closed must be used, since shown refers to the emptied optional. This branch
        // returns before the reward step, so a rewarded ad closed before closeAfter earns nothing.
        if (shown.closing) {
            // Closed since the last frame: the app is back first, then the close arrives.
            OnScreen closed = *std::exchange(onScreen_, std::nullopt);
            if (s.backgroundWhileShown) AppPausedNow(false);
            if (closed.format == Format::AppOpen) {
                if (closed.appOpen && !closed.appOpen->Destroyed()) closed.appOpen->fullScreenContentClosed.Raise();
                return;
            }
            fake_.EventsOf(closed.format).hidden.Raise(Unit(closed.format), closed.info);
            // A late reward arrives after hidden, the reverse of the usual order.
            if (closed.rewardLate) Reward(closed.info, 1);
            return;
        }
        if (std::exchange(shown.clicked, false)) {
            if (shown.appOpen) shown.appOpen->clicked.Raise();
            else fake_.EventsOf(shown.format).clicked.Raise(Unit(shown.format), shown.info);
        }
        // Drawn once per showing, at the first frame where closeAfter has passed. Granted and
        // Twice raise the reward now, Late leaves it for the close, and Withheld raises nothing.
        if (shown.format == Format::Rewarded && !shown.rewardDrawn && Reached(shown.shownAt + s.closeAfter)) {
            shown.rewardDrawn = true;
            switch (s_.mediation.rewarded.rewardGranted.Draw(rng_, drawn_[static_cast<int>(Format::Rewarded)].grant)) {
                case es::Grant::Withheld: break;
                case es::Grant::Late: shown.rewardLate = true; break;
                case es::Grant::Twice: Reward(shown.info, 2); break;
                case es::Grant::Granted: Reward(shown.info, 1); break;
            }
        }
        // Closing takes one more frame: an ad shown at 10 with duration 30 is marked at 40 and its
        // hidden event comes at the frame after.
        if (Reached(shown.shownAt + s.duration)) shown.closing = true;  // it closes by itself
    }
    void Reward(const es::AdInfo& info, int times) {
        const es::RewardedAdSettings& r = s_.mediation.rewarded;
        for (int i = 0; i < times; ++i)
            fake_.rewarded.receivedReward.Raise(Unit(Format::Rewarded), es::Reward{r.rewardLabel, r.rewardAmount}, info);
    }
    // Raises the change immediately instead of queuing it as AppPaused does, because it runs
    // inside a frame boundary and has to keep its place among the ad's events.
    void AppPausedNow(bool paused) {
        state_ = paused ? es::AppState::Background : es::AppState::Foreground;
        fake_.RaiseAppState(state_);
    }

    void AnswerAppOpen() {
        const es::AppOpenSettings& s = s_.appOpen;
        std::erase_if(fake_.appOpenInits, [&](auto& init) {
            if (!Reached(init.second + s.initLatency)) return false;
            if (init.first) init.first(es::InitializationStatus{});
            return true;
        });
        std::erase_if(fake_.appOpenLoads, [&](RecordingServices::AppOpenLoad& load) {
            if (!Reached(load.at + s.loadLatency)) return false;
            // App-open loads have no one-at-a-time rule: each request is counted and drawn by
            // itself.
            ++started_[static_cast<int>(Format::AppOpen)];
            std::string network;
            es::Fill fill = DrawWaterfall(Format::AppOpen, network);
            if (fill == es::Fill::Ok) {
                auto ad = std::make_shared<FakeAppOpenAd>(fake_, network);
                // The driver keeps a share of every app-open ad for its own lifetime, so the plain
                // pointers in the fake and in OnScreen stay valid after the game lets go of its
                // handle.
                appOpenAds_.push_back(ad);
                if (load.done) load.done(ad, std::nullopt);
            } else if (load.done) {
                load.done(nullptr, fill == es::Fill::NoFill
                                       ? es::AdError{3, "local.ads", "No fill."}
                                       : es::AdError{2, "local.ads", "Network error: the ad server could not be reached."});
            }
            return true;
        });
        // An ad destroyed between the request and this frame gets no event at all. As this step
        // follows AnswerFullScreen, an ad opened here is first checked for a click or a close at
        // the next frame.
        if (FakeAppOpenAd* ad = std::exchange(fake_.appOpenShown, nullptr)) {
            if (ad->Destroyed()) return;
            if (onScreen_) {
                ad->fullScreenContentFailed.Raise(es::AdError{0, "local.ads", "Another full-screen ad is showing."});
            } else if (Fails(s.displayFailure, drawn_[static_cast<int>(Format::AppOpen)].display)) {
                ad->fullScreenContentFailed.Raise(es::AdError{0, "local.ads", "The ad could not be shown."});
            } else {
                onScreen_ = OnScreen{Format::AppOpen, game_.Now(), Info(Format::AppOpen, ""), ad};
                ad->fullScreenContentOpened.Raise();
                ad->impressionRecorded.Raise();
                // The value is given in millionths: revenue 0.0125 becomes 12500. Rounding keeps a
                // product that lands just below a whole number from losing a unit.
                ad->paid.Raise(es::AdValue{static_cast<int64_t>(std::llround(s.revenue * 1e6)), s.currency,
                                           es::AdValue::Precision::Estimated});
            }
        }
    }

    void AnswerAnalytics() {
        std::erase_if(fake_.dependencyChecks, [&](auto& check) {
            if (!Reached(check.second + s_.analytics.dependencyDelay)) return false;
            check.first.SetResult(s_.analytics.dependencyStatus);
            return true;
        });
        const es::RemoteConfigSettings& r = s_.remoteConfig;
        std::erase_if(fake_.fetches, [&](RecordingServices::Fetch& fetch) {
            // Only a successful fetch sets the time compared here, so a failure does not hold back
            // a retry. After a success at 100 with a minimum interval of 60, a fetch seen at 130
            // is answered from the cache without latency, even if its own expiration is 0; at 170
            // it goes to the service. fetched_ keeps the initial time of 0 from passing for a real
            // fetch.
            double since = game_.Now() - lastFetchAt_;
            bool fresh = fetched_ && since < fetch.cacheExpiration;
            bool throttled = fetched_ && since < r.minimumFetchInterval;
            if (fresh || throttled) {
                fetch.done.SetResult();  // the cached values answer it
                return true;
            }
            if (!Reached(fetch.at + r.fetchLatency)) return false;
            if (Fails(r.fetchFailure, fetchDrawn_)) {
                // A failure changes the status but keeps the time of the last success.
                fake_.SetInfo({es::LastFetchStatus::Failure, fake_.Info().fetchTime});
                fetch.done.SetError("The fetch failed: the configuration service could not be reached");
                return true;
            }
            fake_.SetInfo({es::LastFetchStatus::Success, game_.h->GetEngine().GetDevice().LocalNow()});
            fetchedValues_.clear();
            for (const auto& [k, v] : r.values) fetchedValues_[k] = v;
            fetched_ = fetchedNew_ = true;
            lastFetchAt_ = game_.Now();
            fetch.done.SetResult();
            return true;
        });
        // Fetched values reach the game only through an activation. Each success can be activated
        // once: two activations after one fetch give true, then false. Running after the fetches
        // lets an activation pick up values that arrived in this same frame.
        for (auto& activation : std::exchange(fake_.activations, {})) {
            bool activated = std::exchange(fetchedNew_, false);
            if (activated) fake_.SetActiveValues(fetchedValues_);
            activation.SetResult(activated);
        }
    }

    ServicesGame& game_;
    RecordingServices& fake_;
    es::ServiceSettings s_;
    std::mt19937 rng_;
    // How many outcomes of each kind a format has drawn; kept apart so that a display failure does
    // not use up a fill.
    struct Drawn {
        size_t fill = 0, display = 0, grant = 0;
    };
    std::array<Drawn, recording_services::kFormats> drawn_{};
    size_t fetchDrawn_ = 0;
    std::array<int, recording_services::kFormats> started_{};
    std::array<bool, recording_services::kFormats> loading_{}, viewStarted_{}, viewAnswered_{}, viewFilled_{}, viewPaid_{};
    std::array<double, recording_services::kFormats> readyAt_{};
    // The last network asked for each format, kept so that display and revenue events can name the
    // one that filled.
    std::array<std::string, recording_services::kFormats> network_;
    std::vector<RecordingServices::Asked> timedLoads_;
    std::vector<std::shared_ptr<FakeAppOpenAd>> appOpenAds_;
    // Shared by all full-screen formats, app-open included, which is how one showing blocks
    // another.
    std::optional<OnScreen> onScreen_;
    es::AppState state_ = es::AppState::Foreground;
    std::optional<es::AppState> stateDue_;
    // fetched_ stays true after the first success, while fetchedNew_ is true only until an
    // activation uses those values.
    bool fetched_ = false, fetchedNew_ = false;
    double lastFetchAt_ = 0;
    std::map<std::string, std::string> fetchedValues_;
};

}  // namespace

std::unique_ptr<ServicesDriver> MakeLocalDriver(ServicesGame& game) { return std::make_unique<LocalDriver>(game); }
// The constructor reads the settings file and hooks into the fake, so the runtime's Resources and
// a current RecordingServices must exist before this is called.
std::unique_ptr<ServicesDriver> MakeFakeDriver(ServicesGame& game) { return std::make_unique<FakeDriver>(game); }

}  // namespace services_game_test
