#pragma once
// The app-open ad service, and the app-state notifier that tells when the app goes to the
// background and comes back.
//
//   AppOpenAdService& aoa = services.AppOpenAds();
//   aoa.SetRaiseAdEventsOnMainThread(true);
//   aoa.Initialize([&](const InitializationStatus&) {
//       aoa.Load(unit, AdRequest{}, [&](std::shared_ptr<AppOpenAd> ad, const std::optional<AdError>& error) {
//           if (!ad || error) return;
//           subscriptions.push_back(ad->fullScreenContentClosed.Subscribe([&] { ... }));
//           held = ad;
//       });
//   });
//   if (held && held->CanShowAd()) held->Show();
//
// Calls are made on the main thread; callbacks and ad notifications arrive there at a frame
// boundary. A loaded ad shows once; the held ad object says whether it still can.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "engine/services/service_context.h"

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

class AppOpenAdService;

class AppOpenAd : public std::enable_shared_from_this<AppOpenAd> {
public:
    AppOpenAd(AppOpenAdService& service, ResponseInfo response);

    // Loaded, not shown yet and not destroyed.
    bool CanShowAd() const;
    // Shows the ad above everything; the notifications below follow at frame boundaries.
    void Show();
    // Lets the ad go: it can no longer be shown, and its notifications stop.
    void Destroy();
    ResponseInfo GetResponseInfo() const { return response_; }

    Event<const AdValue&> paid;
    Event<> impressionRecorded;
    Event<> clicked;
    Event<> fullScreenContentOpened;
    Event<> fullScreenContentClosed;
    Event<const AdError&> fullScreenContentFailed;

private:
    friend class AppOpenAdService;
    AppOpenAdService* service_;
    std::weak_ptr<bool> serviceAlive_;
    ResponseInfo response_;
    bool shown_ = false;
    bool destroyed_ = false;
};

class AppOpenAdService {
public:
    using InitCallback = std::function<void(const InitializationStatus&)>;
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, const std::optional<AdError>& error)>;

    explicit AppOpenAdService(ServiceContext& context);

    // This service always raises its events on the main thread; asking for the other is
    // reported and has no effect.
    void SetRaiseAdEventsOnMainThread(bool onMainThread);
    void Initialize(InitCallback done);
    bool IsInitialized() const { return initialized_; }
    // Loads an ad for the unit ("pub-<16 digits>/<10 digits>"); `done` gets the ad or an error.
    void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done);

    void ResetDraws();

private:
    friend class AppOpenAd;
    void Show(const std::shared_ptr<AppOpenAd>& ad);
    // Raises one of the ad's notifications at the next boundary, unless the ad is gone by then.
    template <class F>
    void Notify(const std::shared_ptr<AppOpenAd>& ad, F raise);

    ServiceContext& ctx_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool initialized_ = false;
    Draws draws_;
    uint64_t responses_ = 0;
};

enum class AppState : int32_t { Background, Foreground };
// "Background", "Foreground".
const char* AppStateName(AppState state);

// Tells its subscribers each time the app goes to the background or comes to the foreground.
// The engine feeds it from its pause and resume; subscribers hear it at the next frame boundary.
class AppStateNotifier {
public:
    explicit AppStateNotifier(ServiceContext& context) : ctx_(context) {}

    Event<AppState>& AppStateChanged() { return changed_; }
    // The app was paused (sent to the background) or resumed. Repeats of the same state are one change.
    void Feed(bool paused);
    AppState State() const { return state_; }

private:
    ServiceContext& ctx_;
    Event<AppState> changed_;
    AppState state_ = AppState::Foreground;
};

}  // namespace engine::services
