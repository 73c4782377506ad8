#pragma once
// The app-open ad SDK and the app-state notifier as the game uses them: exactly the calls the
// game makes and what it is told. The local service (engine/services/app_open.h) implements them;
// a phone build implements them over the real SDK (docs/android.md).
//
// Calls are made on the main thread; callbacks and ad notifications must arrive there, at a
// frame boundary.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace engine::services {

struct InitializationStatus {
    bool ready = true;  // the SDK and its adapters are up
};

struct AdRequest {
    std::vector<std::string> keywords;
};

struct AdError {
    int32_t code = 0;  // 0 internal, 1 invalid request, 2 network error, 3 no fill
    std::string domain = "local.ads";
    std::string message;
    std::string GetMessage() const { return message; }
    // "code 3 (local.ads): No fill."
    std::string ToString() const;
};

// An impression's value, in micros of the currency (1,000,000 micros = one unit).
struct AdValue {
    enum class Precision : int32_t { Unknown, Estimated, PublisherProvided, Precise };
    int64_t value = 0;
    std::string currencyCode;
    Precision precision = Precision::Estimated;
};

// Which ad network filled the request; it never carries the ad unit id.
struct ResponseInfo {
    std::string responseId;
    std::string networkName;
    std::string ToString() const;
};

// A loaded app-open ad.
class AppOpenAd {
public:
    virtual ~AppOpenAd() = default;
    // Loaded, not shown yet and not destroyed.
    virtual bool CanShowAd() const = 0;
    // Shows the ad above everything; the notifications below follow at frame boundaries.
    virtual void Show() = 0;
    // Lets the ad go: it can no longer be shown, and its notifications stop.
    virtual void Destroy() = 0;
    virtual ResponseInfo GetResponseInfo() const = 0;

    Event<const AdValue&> paid;
    Event<> impressionRecorded;
    Event<> clicked;
    Event<> fullScreenContentOpened;
    Event<> fullScreenContentClosed;
    Event<const AdError&> fullScreenContentFailed;
};

class AppOpenAdSdk {
public:
    using InitCallback = std::function<void(const InitializationStatus&)>;
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, const std::optional<AdError>& error)>;
    virtual ~AppOpenAdSdk() = default;

    virtual void SetRaiseAdEventsOnMainThread(bool onMainThread) = 0;
    virtual void Initialize(InitCallback done) = 0;
    // Loads an ad for the unit; `done` gets the ad or an error.
    virtual void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done) = 0;
};

enum class AppState : int32_t { Background, Foreground };
// "Background", "Foreground".
const char* AppStateName(AppState state);

// Tells its subscribers each time the app goes to the background or comes to the foreground.
class AppStateSdk {
public:
    virtual ~AppStateSdk() = default;
    virtual Event<AppState>& AppStateChanged() = 0;
};

}  // namespace engine::services
