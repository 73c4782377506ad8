#pragma once
// A second implementation of the outside services' interfaces, written for the tests: it records
// every call the game makes, in order, and answers as an SDK would, at the next frame boundary
// (ads fill, the dependency check finds its dependencies, fetches succeed). What it raises beyond
// that the test asks for: a reward, a hidden ad. Installed through the composition root:
//
//   options.installServices = RecordingServices::Install;
//   ...
//   RecordingServices& fake = *RecordingServices::Current();

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/runtime/engine.h"
#include "engine/services/sdk/platform_services.h"
#include "engine/services/task.h"

namespace recording_services {

namespace es = engine::services;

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
        auto& fake = engine.AddSystem(std::make_unique<RecordingServices>());
        engine.Provide(fake.platform);
    }
    static RecordingServices* Current() {
        engine::Runtime* r = engine::Runtime::TryCurrent();
        return r ? r->FindSystem<RecordingServices>() : nullptr;
    }

    // Every call, in order: "<service> <call>[ <what it carried>]".
    std::vector<std::string> calls;
    // The remote configuration's values.
    std::map<std::string, std::string> remoteValues;
    es::PlatformServices platform{*this, *this, *this, *this, *this, *this, *this};

    // What the test raises: the reward of the rewarded ad on screen (`times` over), its end.
    void Reward(int times = 1) {
        for (int i = 0; i < times; ++i) rewarded.receivedReward.Raise(kAnyUnit, es::Reward{"hint", 1}, Info("REWARDED"));
    }
    void HideRewarded() { rewarded.hidden.Raise(kAnyUnit, Info("REWARDED")); }
    void HideInterstitial() { interstitial.hidden.Raise(kAnyUnit, Info("INTER")); }
    size_t Count(const std::string& call) const {
        size_t n = 0;
        for (const auto& c : calls) n += c.rfind(call, 0) == 0;
        return n;
    }

    // Waits until the worker thread has run what it was given (the dependency check's continuation).
    bool WaitForWorker() { return executors_->worker.WaitUntilIdle(std::chrono::seconds(10)); }

    // The frame boundary: what was answered last frame arrives now.
    void BeforeUpdate() override {
        std::vector<std::function<void()>> due;
        due.swap(soon_);
        for (auto& work : due) work();
        executors_->mainThread.RunPosted();
    }
    void OnQuit() override { executors_->worker.Stop(); }
    ~RecordingServices() override { executors_->worker.Stop(); }

    // ---- mediation --------------------------------------------------------------------------
    void SetSdkKey(const std::string&) override { Record("mediation SetSdkKey"); }
    void InitializeSdk() override {
        Record("mediation InitializeSdk");
        Soon([this] {
            configuration_ = {true, "US", es::ConsentGeography::Other};
            initialized_.Raise(configuration_);
        });
    }
    engine::Event<const es::SdkConfiguration&>& SdkInitialized() override { return initialized_; }
    const es::SdkConfiguration& Configuration() const override { return configuration_; }

    es::FullScreenAdEvents& Interstitial() override { return interstitial; }
    void LoadInterstitial(const std::string&) override { Load("LoadInterstitial", interstitialReady_, interstitial, "INTER"); }
    bool IsInterstitialReady(const std::string&) const override { return interstitialReady_; }
    void ShowInterstitial(const std::string&, const std::string&, const std::string&) override {
        Show("ShowInterstitial", interstitialReady_, interstitial, "INTER");
    }
    es::RewardedAdEvents& Rewarded() override { return rewarded; }
    void LoadRewardedAd(const std::string&) override { Load("LoadRewardedAd", rewardedReady_, rewarded, "REWARDED"); }
    bool IsRewardedAdReady(const std::string&) const override { return rewardedReady_; }
    void ShowRewardedAd(const std::string&, const std::string&, const std::string&) override {
        Show("ShowRewardedAd", rewardedReady_, rewarded, "REWARDED");
    }

    es::AdViewEvents& Banner() override { return banner_; }
    void CreateBanner(const std::string&, es::AdViewPosition) override { Record("mediation CreateBanner"); }
    void ShowBanner(const std::string&) override { Record("mediation ShowBanner"); }
    void HideBanner(const std::string&) override { Record("mediation HideBanner"); }
    void SetBannerExtraParameter(const std::string&, const std::string& key, const std::string& value) override {
        Record("mediation SetBannerExtraParameter " + key + "=" + value);
    }
    void SetBannerBackgroundColor(const std::string&, engine::Color) override {
        Record("mediation SetBannerBackgroundColor");
    }
    es::AdViewEvents& MRec() override { return mrec_; }
    void CreateMRec(const std::string&, es::AdViewPosition) override { Record("mediation CreateMRec"); }
    void ShowMRec(const std::string&) override { Record("mediation ShowMRec"); }
    void HideMRec(const std::string&) override { Record("mediation HideMRec"); }
    void UpdateMRecPosition(const std::string&, es::AdViewPosition) override {
        Record("mediation UpdateMRecPosition preset");
    }
    void UpdateMRecPosition(const std::string&, float x, float y) override {
        Record("mediation UpdateMRecPosition " + std::to_string(static_cast<int>(x)) + "," +
                        std::to_string(static_cast<int>(y)));
    }
    float GetAdaptiveBannerHeight(float) const override { return 50; }
    bool IsTablet() const override { return false; }
    float GetScreenDensity() const override { return 1; }
    void ShowMediationDebugger() override { Record("mediation ShowMediationDebugger"); }
    es::ConsentFlowSdk& Cmp() override { return *this; }
    void ShowCmpForExistingUser(Completion) override { Record("mediation ShowCmpForExistingUser"); }

    // ---- app-open ads and the app state -------------------------------------------------------
    void SetRaiseAdEventsOnMainThread(bool) override { Record("app-open SetRaiseAdEventsOnMainThread"); }
    void Initialize(InitCallback done) override {
        Record("app-open Initialize");
        Soon([done] { done(es::InitializationStatus{}); });
    }
    // No app-open ad fills.
    void Load(const std::string&, const es::AdRequest&, LoadCallback done) override {
        Record("app-open Load");
        Soon([done] { done(nullptr, es::AdError{3, "fake", "No fill."}); });
    }
    engine::Event<es::AppState>& AppStateChanged() override { return appState_; }

    // ---- analytics and remote configuration ---------------------------------------------------
    es::Task<es::DependencyStatus> CheckAndFixDependenciesAsync() override {
        Record("analytics CheckAndFixDependenciesAsync");
        es::TaskSource<es::DependencyStatus> source(executors_);
        Soon([source]() mutable { source.SetResult(es::DependencyStatus::Available); });
        return source.GetTask();
    }
    es::AnalyticsApp& DefaultInstance() override { return app_; }
    void LogEvent(const std::string& name) override { Record("analytics " + name); }
    void LogEvent(const std::string& name, const std::vector<es::Parameter>& parameters) override {
        std::string line = "analytics " + name;
        for (const auto& p : parameters)
            line += " " + p.name + "=" +
                    (std::holds_alternative<std::string>(p.value) ? std::get<std::string>(p.value)
                                                                  : std::to_string(std::get<double>(p.value)));
        Record(line);
    }
    void SetUserProperty(const std::string& name, const std::string& value) override {
        Record("analytics property " + name + "=" + value);
    }
    es::Task<> FetchAsync(std::chrono::duration<double>) override {
        Record("remote FetchAsync");
        es::TaskSource<> source(executors_);
        // Asked from the worker thread (after the dependency check): answered on the main thread.
        executors_->mainThread.Post([this, source]() mutable {
            Soon([this, source]() mutable {
                fetched_ = true;
                source.SetResult();
            });
        });
        return source.GetTask();
    }
    es::ConfigInfo Info() const override {
        std::lock_guard lock(mutex_);
        return {fetched_ ? es::LastFetchStatus::Success : es::LastFetchStatus::Pending, {}};
    }
    es::Task<bool> ActivateAsync() override {
        Record("remote ActivateAsync");
        es::TaskSource<bool> source(executors_);
        Soon([source]() mutable { source.SetResult(true); });
        return source.GetTask();
    }
    es::ConfigValue GetValue(const std::string& key) const override {
        std::lock_guard lock(mutex_);
        auto it = remoteValues.find(key);
        return it == remoteValues.end() ? es::ConfigValue({}, es::ValueSource::StaticValue)
                                        : es::ConfigValue(it->second, es::ValueSource::RemoteValue);
    }

    // ---- attribution --------------------------------------------------------------------------
    void InitSdk(const std::string&, const std::string&) override { Record("attribution InitSdk"); }
    void StartSdk() override { Record("attribution StartSdk"); }
    void SendEvent(const std::string& name, const es::TextValues& values) override {
        std::string line = "attribution " + name;
        for (const auto& [k, v] : values) line += " " + k + "=" + v;
        Record(line);
    }
    void Start() override { Record("ad-revenue Start"); }
    void LogAdRevenue(const std::string& network, es::MediationNetwork, double revenue, const std::string& currency,
                      const es::TextValues&) override {
        Record("ad-revenue " + network + " " + std::to_string(revenue) + " " + currency);
    }

    es::FullScreenAdEvents interstitial;
    es::RewardedAdEvents rewarded;

  private:
    static constexpr const char* kAnyUnit = "fake-unit";
    es::AdInfo Info(const char* format) const { return {kAnyUnit, format, "Fake Network", "", "", 0.001}; }
    void Soon(std::function<void()> work) { soon_.push_back(std::move(work)); }
    // Events may come from the worker thread (analytics is open to any thread).
    void Record(const std::string& line) {
        std::lock_guard lock(mutex_);
        calls.push_back(line);
    }
    void Load(const char* call, bool& ready, es::FullScreenAdEvents& events, const char* format) {
        Record(std::string("mediation ") + call);
        Soon([this, &ready, &events, format] {
            ready = true;
            events.loaded.Raise(kAnyUnit, Info(format));
        });
    }
    void Show(const char* call, bool& ready, es::FullScreenAdEvents& events, const char* format) {
        Record(std::string("mediation ") + call);
        ready = false;
        Soon([this, &events, format] {
            events.displayed.Raise(kAnyUnit, Info(format));
            events.revenuePaid.Raise(kAnyUnit, Info(format));
        });
    }

    std::shared_ptr<es::Executors> executors_ = std::make_shared<es::Executors>();
    std::vector<std::function<void()>> soon_;
    mutable std::mutex mutex_;
    bool fetched_ = false;
    es::SdkConfiguration configuration_;
    engine::Event<const es::SdkConfiguration&> initialized_;
    bool interstitialReady_ = false, rewardedReady_ = false;
    es::AdViewEvents banner_, mrec_;
    engine::Event<es::AppState> appState_;
    es::AnalyticsApp app_;
};

}  // namespace recording_services
