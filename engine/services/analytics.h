#pragma once
// The analytics service and the remote configuration service.
//
//   AnalyticsService& analytics = services.Analytics();
//   analytics.CheckAndFixDependenciesAsync().ContinueWith([&](const Task<DependencyStatus>& t) {
//       // on the worker thread
//       if (t.Result() == DependencyStatus::Available) { analytics.DefaultInstance(); ready = true; ... }
//   });
//   analytics.LogEvent("level_start", {{"chapter", "1"}, {"level", "2"}});
//
//   RemoteConfigService& remote = services.RemoteConfig();
//   remote.FetchAsync(std::chrono::seconds(0)).ContinueWithOnMainThread([&](const Task<>& fetch) {
//       if (remote.Info().lastFetchStatus == LastFetchStatus::Success) remote.ActivateAsync() ...;
//   });
//   int64_t capping = remote.GetValue("interstitial_capping").LongValue();
//
// The dependency check completes on the worker thread, after the settings' delay of frame time,
// with the settings' outcome. Everything else that answers later answers on the main thread at a
// frame boundary. Events and user properties go to the events database; they can be logged from
// any thread once the default app instance exists.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "engine/device/device.h"
#include "engine/services/sdk/analytics_sdk.h"
#include "engine/services/service_context.h"
#include "engine/services/task.h"

namespace engine::services {

class AnalyticsService final : public AnalyticsSdk {
public:
    explicit AnalyticsService(ServiceContext& context);

    // Completes on the worker thread with the settings' status after their delay.
    Task<DependencyStatus> CheckAndFixDependenciesAsync() override;
    // Any thread. Events are taken once it has been asked for.
    AnalyticsApp& DefaultInstance() override;

    // Any thread. A name is letters, digits or '_', starting with a letter, and no longer than
    // the settings' limit (40 characters by default); the same for parameter names. An event with
    // a name that breaks this, or logged before the default app instance exists, is dropped with a
    // warning; so is a parameter whose name breaks it, and every parameter past the settings'
    // count (25). A text value longer than the settings' limit (100 characters) is cut to it.
    // Each warning names the event, never a value.
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override;
    void LogEvent(const std::string& name, const std::string& parameter, const std::string& value);
    void LogEvent(const std::string& name, const std::string& parameter, double value);
    void SetUserProperty(const std::string& name, const std::string& value) override;

private:
    bool Accepts(const std::string& what, const std::string& name, int32_t longest) const;

    ServiceContext& ctx_;
    std::atomic<bool> appMade_{false};
    std::once_flag appOnce_;
    AnalyticsApp app_;
};

class RemoteConfigService final : public RemoteConfigSdk {
public:
    explicit RemoteConfigService(ServiceContext& context);

    // Any thread. Fetches the values when the last successful fetch is older than
    // `cacheExpiration` (so zero always asks the service); completes on the main thread. While a
    // fetch runs, another request gets the same answer.
    Task<> FetchAsync(std::chrono::duration<double> cacheExpiration) override;
    // Any thread.
    ConfigInfo Info() const override;
    // Any thread. Makes the fetched values the active ones; true when there were fetched values
    // that were not active yet. Completes at the next frame boundary.
    Task<bool> ActivateAsync() override;
    // Any thread. The active value of a key; a key without one reads as empty text (0, false).
    ConfigValue GetValue(const std::string& key) const override;
    std::vector<std::string> Keys() const;

    void ResetDraws();

private:
    void StartFetch(std::chrono::duration<double> cacheExpiration, TaskSource<> done);
    void FinishFetch();

    ServiceContext& ctx_;
    mutable std::mutex mutex_;  // the values and the fetch information (read from any thread)
    ConfigInfo info_;
    RemoteValues fetched_, active_;
    bool fetchedNew_ = false;  // fetched values not activated yet
    bool everFetched_ = false;
    double lastSuccessAt_ = 0;  // frame time
    std::vector<TaskSource<>> waiting_;  // the requests the running fetch answers
    Draws draws_;
};

}  // namespace engine::services
