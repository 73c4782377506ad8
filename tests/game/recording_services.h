/*
 * Backs the game's ads, analytics, remote configuration, attribution and ad-revenue interfaces
 * with one engine system, so tests can see and steer what passes between the game and its
 * services. A call is first logged by Record, then leaves its mark in public state: a flag, a
 * counter, a view, or a pending entry holding the callback or task source and the frame time. The
 * driver reads that state from onFrame and answers by raising the event members or completing what
 * was kept. BeforeUpdate runs onFrame and then the main-thread queue, through which fetches and
 * activations also reach their lists.
 */
#pragma once
// A second implementation of the outside services' interfaces, written for the tests: it records
// every call the game makes, in order, keeps what the game asked for and was not answered yet,
// and answers nothing by itself. Whoever drives it (the fake driver of services_driver.h) answers
// at a frame boundary by raising the notifications, as an SDK would. Installed through the
// composition root:
//
//   options.installServices = RecordingServices::Install;
//   ...
//   RecordingServices& fake = *RecordingServices::Current();

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/runtime/engine.h"
#include "engine/services/sdk/platform_services.h"
#include "engine/services/task.h"

namespace recording_services {

namespace es = engine::services;

// The values index loadCalls, ready, views and the table in FormatName, and the two readiness
// checks use 0 and 1 literally, so reordering the formats breaks them without a compile error.
enum class Format : int32_t { Interstitial, Rewarded, Banner, MRec, AppOpen };
// Must equal the number of enumerators in Format. A sixth format without a change here would index
// past the end of the arrays.
inline constexpr int kFormats = 5;
// "INTER", "REWARDED", "BANNER", "MREC", "APP_OPEN".
inline const char* FormatName(Format f) {
    // In the order of Format. Raising kFormats without adding a name leaves a null pointer in the
    // last place.
    static constexpr const char* names[kFormats] = {"INTER", "REWARDED", "BANNER", "MREC", "APP_OPEN"};
    return names[static_cast<int>(f)];
}

// One event as a service received it: "analytics", "user-property", "attribution", "ad-revenue".
struct SentEvent {
    std::string service;
    std::string name;
    // The ordered kind of JSON keeps keys as they were inserted, so a test can compare the
    // parameters in the order the game gave them.
    nlohmann::ordered_json parameters;
};

// Declared ahead because the ad keeps a reference to its owner, while the owner keeps a pointer to
// the ad being shown.
class RecordingServices;

// An app-open ad that can be used once. It reports its showing to the owner, which must outlive
// it, and leaves the answer to the driver.
class FakeAppOpenAd final : public es::AppOpenAd {
  public:
    FakeAppOpenAd(RecordingServices& owner, std::string network) : owner_(owner), network_(std::move(network)) {}
    // Neither flag is ever cleared, so after a Show or a Destroy this stays false for the rest of
    // the object's life.
    bool CanShowAd() const override { return !shown_ && !destroyed_; }
    void Show() override;
    // Only marks the ad. The object lives on until its holder frees it, so a test can still ask
    // Destroyed().
    void Destroy() override { destroyed_ = true; }
    es::ResponseInfo GetResponseInfo() const override { return {"fake-response", network_}; }
    bool Destroyed() const { return destroyed_; }

  private:
    RecordingServices& owner_;
    std::string network_;
    bool shown_ = false, destroyed_ = false;
};

// One object plays each of these roles, so calls to different services land in a single ordered
// log. The mutex covers the log, the sent events, the remote values and the config info inside the
// methods; the pending lists and flags have no lock and belong to the main thread.
class RecordingServices final : public engine::EngineSystem,
                                public es::MediationSdk,
                                public es::ConsentFlowSdk,
                                public es::AppOpenAdSdk,
                                public es::AppStateSdk,
                                public es::AnalyticsSdk,
                                public es::RemoteConfigSdk,
                                public es::AttributionSdk,
                                public es::AdRevenueSdk {
  public:
    static void Install(engine::Engine& engine) {
        // The engine owns the system from here on. It has to exist before the next line, because
        // the bundle handed over consists of references to it.
        auto& fake = engine.AddSystem(std::make_unique<RecordingServices>());
        engine.Provide(fake.platform);
    }
    static RecordingServices* Current() {
        engine::Runtime* r = engine::Runtime::TryCurrent();
        // Null when no runtime is current, so a caller outside a running engine can test for it.
        return r ? r->FindSystem<RecordingServices>() : nullptr;
    }

    // ---- what was asked --------------------------------------------------------------------
    // Every call, in order: "<service> <call>[ <what it carried>]".
    std::vector<std::string> calls;
    // The events the services received, in order.
    std::vector<SentEvent> Sent() const {
        // The copy is made under the lock, so the caller can walk it while the worker thread goes
        // on recording.
        std::lock_guard lock(mutex_);
        return sent_;
    }
    size_t Count(const std::string& call) const {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. "mediation UpdateMRecPosition" counts both the preset and the point calls, and
        // "analytics" takes in events, properties and the dependency check. An empty string counts
        // every line.
        for (const auto& c : calls) n += c.rfind(call, 0) == 0;
        return n;
    }

    // A request not answered yet, with the frame time it was made at.
    struct Asked {
        Format format = Format::Interstitial;
        double at = 0;
        bool wasReady = false;  // a show: whether an ad was ready when it was asked for
        // Filled for shows; a load leaves it empty.
        std::string placement;
    };
    bool initializeAsked = false;
    double initializeAt = 0;
    // Load and Show only append. Nothing in this class removes an entry, so whoever answers a
    // request has to take it out.
    std::vector<Asked> loads, shows;  // full-screen ads of the mediation and the app-open ad's show
    // Creating a banner or medium rectangle counts as a load too, as does loading an app-open ad.
    std::array<int, kFormats> loadCalls{};
    // Set from outside to say that an ad has arrived; Show clears the entry again.
    std::array<bool, kFormats> ready{};  // the mediation's full-screen formats
    struct View {
        bool created = false, visible = false;
        double createdAt = 0;
        engine::Color background;
        es::AdViewPosition preset = es::AdViewPosition::BottomCenter;
        // The point overload of UpdateMRecPosition sets it and the preset overload clears it, so
        // of the two the later call decides.
        std::optional<engine::Vec2> positionDp;  // the top-left corner, when placed by a point
    };
    // Sized for the whole of Format so that a format can be used as the index directly, though
    // only two entries are written.
    std::array<View, kFormats> views;  // the banner's and the medium rectangle's
    int cmpShown = 0;
    struct AppOpenLoad {
        LoadCallback done;
        double at = 0;
    };
    std::vector<std::pair<InitCallback, double>> appOpenInits;
    std::vector<AppOpenLoad> appOpenLoads;
    FakeAppOpenAd* appOpenShown = nullptr;  // asked to show, not answered yet (its maker keeps it)
    // The list holds a copy of the source whose task went to the game. This relies on copies of a
    // source completing the same task.
    std::vector<std::pair<es::TaskSource<es::DependencyStatus>, double>> dependencyChecks;
    struct Fetch {
        es::TaskSource<> done;
        double at = 0;
        // In seconds: a request for 12 hours arrives as 43200.
        double cacheExpiration = 0;
    };
    std::vector<Fetch> fetches;
    std::vector<es::TaskSource<bool>> activations;
    bool attributionStarted = false, adRevenueStarted = false;

    // ---- what the driver sets and raises ---------------------------------------------------
    // The frame time; requests are stamped with it.
    std::function<double()> clock = [] { return 0.0; };
    // Runs at each frame boundary, before work posted to the main thread.
    std::function<void()> onFrame;
    // Passed along by RaiseInitialized and returned by Configuration(), so fill it in before
    // raising.
    es::SdkConfiguration configuration;
    es::ConfigInfo info;
    // The active remote values.
    void SetActiveValues(std::map<std::string, std::string> values) {
        std::lock_guard lock(mutex_);
        // Replaces the whole set instead of merging. A key left out of the new map is answered by
        // GetValue as if it had never been set.
        active_ = std::move(values);
    }
    void SetInfo(es::ConfigInfo i) {
        std::lock_guard lock(mutex_);
        info = i;
    }

    // The unit ids the game passes in are ignored, and the events raised here carry this one
    // instead.
    static constexpr const char* kAnyUnit = "fake-unit";
    // Not to be confused with Info() without arguments, which is the remote configuration's state.
    // The default revenue gives tests a small amount that is not zero.
    static es::AdInfo Info(Format format, std::string network = "Fake Network", double revenue = 0.001) {
        return {kAnyUnit, FormatName(format), std::move(network), "", "", revenue};
    }
    // Anything but Rewarded gets the interstitial's events, so pass only those two formats.
    es::FullScreenAdEvents& EventsOf(Format f) { return f == Format::Rewarded ? rewarded : interstitial; }
    // Likewise, anything but MRec gets the banner's events.
    es::AdViewEvents& ViewEventsOf(Format f) { return f == Format::MRec ? mrec : banner; }
    void RaiseInitialized() { initialized_.Raise(configuration); }
    void RaiseAppState(es::AppState s) {
        // Stored before the event is raised, so a handler that reads appState already sees the new
        // one. The event goes out even when the state is unchanged.
        appState = s;
        appStateChanged_.Raise(s);
    }
    es::AppState appState = es::AppState::Foreground;

    // The rewarded ad on screen grants its reward (`times` over); a full-screen ad is hidden.
    void Reward(int times = 1, const es::AdInfo& ad = Info(Format::Rewarded)) {
        // More than one round imitates a network that grants the same reward repeatedly; with 0
        // nothing is raised.
        for (int i = 0; i < times; ++i) rewarded.receivedReward.Raise(kAnyUnit, es::Reward{"hint", 1}, ad);
    }
    // Kept apart from Reward so that a test can hide the ad without a reward, or choose which
    // comes first.
    void HideRewarded() { rewarded.hidden.Raise(kAnyUnit, Info(Format::Rewarded)); }

    // Waits until the worker thread has run what it was given (the dependency check's continuation).
    bool WaitForWorker() { return executors_->worker.WaitUntilIdle(std::chrono::seconds(10)); }

    void BeforeUpdate() override {
        // Work that the driver's answers post to the main thread runs in the same frame, because
        // the queue is emptied next. A fetch posted by the worker enters its list during that
        // emptying, so the driver meets it one frame later. The check is needed because calling an
        // empty std::function throws.
        if (onFrame) onFrame();
        executors_->mainThread.RunPosted();
    }
    void OnQuit() override { executors_->worker.Stop(); }
    // Stops the worker again for the case where OnQuit never ran: its work may use this object, so
    // the thread must be finished before the members are destroyed.
    ~RecordingServices() override { executors_->worker.Stop(); }

    // ---- mediation --------------------------------------------------------------------------
    void SetSdkKey(const std::string&) override { Record("mediation SetSdkKey"); }
    // Leaves only a note of the request and its time. The game hears nothing until
    // RaiseInitialized.
    void InitializeSdk() override {
        Record("mediation InitializeSdk");
        initializeAsked = true;
        initializeAt = clock();
    }
    engine::Event<const es::SdkConfiguration&>& SdkInitialized() override { return initialized_; }
    const es::SdkConfiguration& Configuration() const override { return configuration; }

    es::FullScreenAdEvents& Interstitial() override { return interstitial; }
    void LoadInterstitial(const std::string&) override { Load("LoadInterstitial", Format::Interstitial); }
    // Index 0 is Format::Interstitial.
    bool IsInterstitialReady(const std::string&) const override { return ready[0]; }
    void ShowInterstitial(const std::string&, const std::string& placement, const std::string&) override {
        Show("ShowInterstitial", Format::Interstitial, placement);
    }
    es::RewardedAdEvents& Rewarded() override { return rewarded; }
    void LoadRewardedAd(const std::string&) override { Load("LoadRewardedAd", Format::Rewarded); }
    // Index 1 is Format::Rewarded.
    bool IsRewardedAdReady(const std::string&) const override { return ready[1]; }
    void ShowRewardedAd(const std::string&, const std::string& placement, const std::string&) override {
        Show("ShowRewardedAd", Format::Rewarded, placement);
    }

    es::AdViewEvents& Banner() override { return banner; }
    // The position is dropped, so the banner's preset keeps its default; CreateMRec does store it.
    void CreateBanner(const std::string&, es::AdViewPosition) override { Create("CreateBanner", Format::Banner); }
    void ShowBanner(const std::string&) override { SetVisible("ShowBanner", Format::Banner, true); }
    void HideBanner(const std::string&) override { SetVisible("HideBanner", Format::Banner, false); }
    void SetBannerExtraParameter(const std::string&, const std::string& key, const std::string& value) override {
        Record("mediation SetBannerExtraParameter " + key + "=" + value);
    }
    void SetBannerBackgroundColor(const std::string&, engine::Color color) override {
        Record("mediation SetBannerBackgroundColor");
        views[static_cast<int>(Format::Banner)].background = color;
    }
    es::AdViewEvents& MRec() override { return mrec; }
    void CreateMRec(const std::string&, es::AdViewPosition position) override {
        Create("CreateMRec", Format::MRec);
        views[static_cast<int>(Format::MRec)].preset = position;
    }
    void ShowMRec(const std::string&) override { SetVisible("ShowMRec", Format::MRec, true); }
    void HideMRec(const std::string&) override { SetVisible("HideMRec", Format::MRec, false); }
    void UpdateMRecPosition(const std::string&, es::AdViewPosition position) override {
        Record("mediation UpdateMRecPosition preset");
        View& v = views[static_cast<int>(Format::MRec)];
        v.preset = position;
        // Without this the earlier point would remain and the view would still seem to be placed
        // by it.
        v.positionDp.reset();
    }
    void UpdateMRecPosition(const std::string&, float x, float y) override {
        // The log line cuts the coordinates to whole numbers, so 12.7 is written as 12. The view
        // keeps the exact values.
        Record("mediation UpdateMRecPosition " + std::to_string(static_cast<int>(x)) + "," +
               std::to_string(static_cast<int>(y)));
        views[static_cast<int>(Format::MRec)].positionDp = engine::Vec2{x, y};
    }
    // These three describe a fixed phone: a banner 50 high for any width, no tablet, and a density
    // of 1, at which dp and pixels are the same number.
    float GetAdaptiveBannerHeight(float) const override { return 50; }
    bool IsTablet() const override { return false; }
    float GetScreenDensity() const override { return 1; }
    void ShowMediationDebugger() override { Record("mediation ShowMediationDebugger"); }
    // Consent has no entry of its own in the platform bundle; the game reaches it through the
    // mediation.
    es::ConsentFlowSdk& Cmp() override { return *this; }
    // The completion is not kept, so the flow can be counted but not answered through it.
    void ShowCmpForExistingUser(Completion) override {
        Record("mediation ShowCmpForExistingUser");
        ++cmpShown;
    }

    // ---- app-open ads and the app state -------------------------------------------------------
    void SetRaiseAdEventsOnMainThread(bool) override { Record("app-open SetRaiseAdEventsOnMainThread"); }
    void Initialize(InitCallback done) override {
        Record("app-open Initialize");
        appOpenInits.emplace_back(std::move(done), clock());
    }
    void Load(const std::string&, const es::AdRequest&, LoadCallback done) override {
        Record("app-open Load");
        // Counted here by hand, since app-open loads go to their own list and not through the
        // private Load.
        ++loadCalls[static_cast<int>(Format::AppOpen)];
        appOpenLoads.push_back({std::move(done), clock()});
    }
    void AppOpenShow(FakeAppOpenAd* ad) {
        Record("app-open Show");
        // There is one place for this, so a second show before an answer replaces the first.
        appOpenShown = ad;
    }
    engine::Event<es::AppState>& AppStateChanged() override { return appStateChanged_; }

    // ---- analytics and remote configuration ---------------------------------------------------
    es::Task<es::DependencyStatus> CheckAndFixDependenciesAsync() override {
        Record("analytics CheckAndFixDependenciesAsync");
        es::TaskSource<es::DependencyStatus> source(executors_);
        // Added directly on the calling thread, unlike a fetch or an activation, which goes
        // through the main-thread queue.
        dependencyChecks.emplace_back(source, clock());
        return source.GetTask();
    }
    es::AnalyticsApp& DefaultInstance() override { return app_; }
    // Goes through the other overload with no parameters, so the event is recorded once and its
    // JSON is an empty object.
    void LogEvent(const std::string& name) override { LogEvent(name, {}); }
    void LogEvent(const std::string& name, const std::vector<es::Parameter>& parameters) override {
        std::string line = "analytics " + name;
        auto json = nlohmann::ordered_json::object();
        for (const auto& p : parameters) {
            if (const auto* text = std::get_if<std::string>(&p.value)) {
                line += " " + p.name + "=" + *text;
                json[p.name] = *text;
            } else {
                // std::to_string writes six decimals, so a level of 3 reads "level=3.000000" in
                // the log and tiny values show as zero. The JSON keeps the number itself.
                line += " " + p.name + "=" + std::to_string(std::get<double>(p.value));
                json[p.name] = std::get<double>(p.value);
            }
        }
        Record(line, SentEvent{"analytics", name, std::move(json)});
    }
    void SetUserProperty(const std::string& name, const std::string& value) override {
        // The names differ by design of the two records: the log line begins with "analytics
        // property", while the sent event is filed under "user-property" with its text in "value".
        Record("analytics property " + name + "=" + value, SentEvent{"user-property", name, {{"value", value}}});
    }
    es::Task<> FetchAsync(std::chrono::duration<double> cacheExpiration) override {
        Record("remote FetchAsync");
        // The call is logged at once, but the entry is made when the posted work runs, so its time
        // is that of the frame in which the main thread picked it up.
        es::TaskSource<> source(executors_);
        // Asked from the worker thread (after the dependency check): kept on the main thread.
        executors_->mainThread.Post(
            [this, source, expiry = cacheExpiration.count()] { fetches.push_back({source, clock(), expiry}); });
        return source.GetTask();
    }
    es::ConfigInfo Info() const override {
        std::lock_guard lock(mutex_);
        return info;
    }
    es::Task<bool> ActivateAsync() override {
        Record("remote ActivateAsync");
        es::TaskSource<bool> source(executors_);
        // Completing the kept source does not change the active values; SetActiveValues does that
        // separately.
        executors_->mainThread.Post([this, source] { activations.push_back(source); });
        return source.GetTask();
    }
    es::ConfigValue GetValue(const std::string& key) const override {
        std::lock_guard lock(mutex_);
        auto it = active_.find(key);
        // An unknown key gives an empty value marked as static. A key that is present counts as
        // remote even when its text is empty.
        return it == active_.end() ? es::ConfigValue({}, es::ValueSource::StaticValue)
                                   : es::ConfigValue(it->second, es::ValueSource::RemoteValue);
    }

    // ---- attribution --------------------------------------------------------------------------
    void InitSdk(const std::string&, const std::string&) override { Record("attribution InitSdk"); }
    void StartSdk() override {
        Record("attribution StartSdk");
        attributionStarted = true;
    }
    void SendEvent(const std::string& name, const es::TextValues& values) override {
        std::string line = "attribution " + name;
        for (const auto& [k, v] : values) line += " " + k + "=" + v;
        Record(line, SentEvent{"attribution", name, Json(values)});
    }
    // The ad-revenue service's start; the attribution service has its own in StartSdk.
    void Start() override {
        Record("ad-revenue Start");
        adRevenueStarted = true;
    }
    void LogAdRevenue(const std::string& network, es::MediationNetwork mediation, double revenue,
                      const std::string& currency, const es::TextValues& additional) override {
        nlohmann::ordered_json report = {{"monetizationNetwork", network},
                                         {"mediationNetwork", es::MediationNetworkName(mediation)},
                                         {"revenue", revenue},
                                         {"currency", currency},
                                         {"additional", Json(additional)}};
        // A revenue of 0.001 in USD from "Fake Network" is logged as "ad-revenue Fake Network
        // 0.001000 USD". The report holds the unrounded amount, so compare that for small sums.
        Record("ad-revenue " + network + " " + std::to_string(revenue) + " " + currency,
               SentEvent{"ad-revenue", "ad_revenue", std::move(report)});
    }

    es::FullScreenAdEvents interstitial;
    es::RewardedAdEvents rewarded;
    es::AdViewEvents banner, mrec;
    // The seven references all lead to this object, so the services share its state.
    es::PlatformServices platform{*this, *this, *this, *this, *this, *this, *this};

  private:
    static nlohmann::ordered_json Json(const es::TextValues& values) {
        // Starting from an object makes an empty list come out as {} and not as null.
        auto json = nlohmann::ordered_json::object();
        for (const auto& [k, v] : values) json[k] = v;
        return json;
    }
    // Events may come from the worker thread (analytics is open to any thread).
    void Record(const std::string& line, std::optional<SentEvent> event = std::nullopt) {
        // One lock spans both lists, so their orders agree when two threads record at once. The
        // mutex is not recursive: a caller must not hold it already.
        std::lock_guard lock(mutex_);
        calls.push_back(line);
        if (event) sent_.push_back(std::move(*event));
    }
    void Load(const char* call, Format format) {
        Record(std::string("mediation ") + call);
        ++loadCalls[static_cast<int>(format)];
        // The false and the empty placement are the fields that matter only to a show.
        loads.push_back({format, clock(), false, {}});
    }
    void Show(const char* call, Format format, const std::string& placement) {
        Record(std::string("mediation ") + call);
        bool& r = ready[static_cast<int>(format)];
        // Readiness is copied before the next line clears it. With one ad ready, two shows in a
        // row record true and then false.
        shows.push_back({format, clock(), r, placement});
        r = false;  // used up either way
    }
    void Create(const char* call, Format format) {
        Record(std::string("mediation ") + call);
        View& v = views[static_cast<int>(format)];
        // The view is not made visible here; that takes a separate show call.
        v.created = true;
        v.createdAt = clock();
        ++loadCalls[static_cast<int>(format)];
    }
    void SetVisible(const char* call, Format format, bool visible) {
        Record(std::string("mediation ") + call);
        views[static_cast<int>(format)].visible = visible;
    }

    // Shared with the task sources made here, which are given this pointer.
    std::shared_ptr<es::Executors> executors_ = std::make_shared<es::Executors>();
    // Mutable so that const readers such as Sent and GetValue can lock it.
    mutable std::mutex mutex_;
    std::vector<SentEvent> sent_;
    std::map<std::string, std::string> active_;
    engine::Event<const es::SdkConfiguration&> initialized_;
    engine::Event<es::AppState> appStateChanged_;
    es::AnalyticsApp app_;
};

// Defined down here because it calls into RecordingServices, which must be complete by then;
// inline because the header may be included in several sources.
inline void FakeAppOpenAd::Show() {
    shown_ = true;
    owner_.AppOpenShow(this);
}

}  // namespace recording_services
