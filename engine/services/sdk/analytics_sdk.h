#pragma once
// The analytics SDK and the remote configuration SDK as the game uses them: exactly the calls the
// game makes and what it is told. The local services (engine/services/analytics.h) implement
// them; a phone build implements them over the real SDKs (docs/android.md).
//
// The dependency check completes on a worker thread; its plain continuation runs there. Every
// other answer (the fetch, the activation) completes on the main thread at a frame boundary.
// Events and user properties may be logged from any thread once the default app instance exists;
// values and fetch information may be read from any thread.

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/device/device.h"
#include "engine/services/task.h"

namespace engine::services {

// The outcome of the analytics dependency check.
enum class DependencyStatus : int32_t {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
// "Available", "UnavailableMissing", ...
const char* DependencyStatusName(DependencyStatus s);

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

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    virtual Task<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
    // Any thread. Events are taken once it has been asked for.
    virtual AnalyticsApp& DefaultInstance() = 0;
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
};

enum class LastFetchStatus : int32_t { Success, Failure, Pending };
// "Success", "Failure", "Pending".
const char* LastFetchStatusName(LastFetchStatus status);

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    DateTime fetchTime;  // of the last successful fetch; the epoch before one
};

// Where a value comes from: none (a key the service does not define), a default, the service.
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

class RemoteConfigSdk {
public:
    virtual ~RemoteConfigSdk() = default;
    // Fetches the values when the last successful fetch is older than `cacheExpiration`.
    virtual Task<> FetchAsync(std::chrono::duration<double> cacheExpiration) = 0;
    virtual ConfigInfo Info() const = 0;
    // Makes the fetched values the active ones; true when there were new ones.
    virtual Task<bool> ActivateAsync() = 0;
    // The active value of a key; a key without one reads as empty text from no source.
    virtual ConfigValue GetValue(const std::string& key) const = 0;
};

}  // namespace engine::services
