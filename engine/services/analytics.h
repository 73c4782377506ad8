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
#include "engine/services/service_context.h"
#include "engine/services/task.h"

namespace engine::services {

// One event parameter: a name and a text or a number.
struct Parameter {
    Parameter(std::string name_, std::string value_) : name(std::move(name_)), value(std::move(value_)) {}
    Parameter(std::string name_, const char* value_) : name(std::move(name_)), value(std::string(value_)) {}
    Parameter(std::string name_, double value_) : name(std::move(name_)), value(value_) {}
    std::string name;
    std::variant<std::string, double> value;
};

// The SDK's default app: made the first time it is asked for.
class AnalyticsApp {
public:
    const std::string& Name() const { return name_; }

private:
    std::string name_ = "[DEFAULT]";
};

class AnalyticsService {
public:
    explicit AnalyticsService(ServiceContext& context);

    // Completes on the worker thread with the settings' status after their delay.
    Task<DependencyStatus> CheckAndFixDependenciesAsync();
    // Any thread. Events are taken once it has been asked for.
    AnalyticsApp& DefaultInstance();

    // Any thread. A name is 1 to 40 letters, digits or '_', starting with a letter; the same for
    // parameter names. An event with a name that breaks this, or logged before the default app
    // instance exists, is dropped with a warning.
    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);
    void LogEvent(const std::string& name, const std::string& parameter, const std::string& value);
    void LogEvent(const std::string& name, const std::string& parameter, double value);
    void SetUserProperty(const std::string& name, const std::string& value);

private:
    bool Accepts(const std::string& what, const std::string& name) const;

    ServiceContext& ctx_;
    std::atomic<bool> appMade_{false};
    std::once_flag appOnce_;
    AnalyticsApp app_;
};

enum class LastFetchStatus : int32_t { Success, Failure, Pending };
// "Success", "Failure", "Pending".
const char* LastFetchStatusName(LastFetchStatus status);

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    DateTime fetchTime;  // of the last successful fetch; the epoch before one
};

enum class ValueSource : int32_t { StaticValue, DefaultValue, RemoteValue };

// A remote value, read as text, a 64-bit integer, a number or a flag.
class ConfigValue {
public:
    ConfigValue() = default;
    ConfigValue(std::string text, ValueSource source) : text_(std::move(text)), source_(source) {}

    const std::string& StringValue() const { return text_; }
    // The integer the text holds (a number with a fraction is cut towards zero); 0 for other text.
    int64_t LongValue() const;
    double DoubleValue() const;
    // "true", "1", "yes", "y", "on", "t" (any case) are true; everything else is false.
    bool BooleanValue() const;
    ValueSource Source() const { return source_; }

private:
    std::string text_;
    ValueSource source_ = ValueSource::StaticValue;
};

class RemoteConfigService {
public:
    explicit RemoteConfigService(ServiceContext& context);

    // Any thread. Fetches the values when the last successful fetch is older than
    // `cacheExpiration` (so zero always asks the service); completes on the main thread. While a
    // fetch runs, another request gets the same answer.
    Task<> FetchAsync(std::chrono::duration<double> cacheExpiration);
    // Any thread.
    ConfigInfo Info() const;
    // Any thread. Makes the fetched values the active ones; true when there were fetched values
    // that were not active yet. Completes at the next frame boundary.
    Task<bool> ActivateAsync();
    // Any thread. The active value of a key; a key without one reads as empty text (0, false).
    ConfigValue GetValue(const std::string& key) const;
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
