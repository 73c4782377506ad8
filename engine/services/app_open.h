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
#include "engine/services/sdk/app_open_sdk.h"
#include "engine/services/service_context.h"

namespace engine::services {

class AppOpenAdService;

// The local service's ad.
class LocalAppOpenAd final : public AppOpenAd, public std::enable_shared_from_this<LocalAppOpenAd> {
public:
    LocalAppOpenAd(AppOpenAdService& service, ResponseInfo response);

    bool CanShowAd() const override;
    void Show() override;
    void Destroy() override;
    ResponseInfo GetResponseInfo() const override { return response_; }

private:
    friend class AppOpenAdService;
    AppOpenAdService* service_;
    std::weak_ptr<bool> serviceAlive_;
    ResponseInfo response_;
    bool shown_ = false;
    bool destroyed_ = false;
    double expiresAt_ = 0;  // scheduler time; 0: never
};
class AppOpenAdService final : public AppOpenAdSdk {
public:
    explicit AppOpenAdService(ServiceContext& context);

    // This service always raises its events on the main thread; asking for the other is
    // reported and has no effect.
    void SetRaiseAdEventsOnMainThread(bool onMainThread) override;
    void Initialize(InitCallback done) override;
    bool IsInitialized() const { return initialized_; }
    // Loads an ad for the unit ("pub-<16 digits>/<10 digits>"); `done` gets the ad or an error.
    void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done) override;

    void ResetDraws();

private:
    friend class LocalAppOpenAd;
    void Show(const std::shared_ptr<LocalAppOpenAd>& ad);
    // Raises one of the ad's notifications at the next boundary, unless the ad is gone by then.
    template <class F>
    void Notify(const std::shared_ptr<LocalAppOpenAd>& ad, F raise);

    ServiceContext& ctx_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool initialized_ = false;
    Draws draws_;
    uint64_t responses_ = 0;
};

// Tells its subscribers each time the app goes to the background or comes to the foreground.
// The engine feeds it from its pause and resume; subscribers hear it at the next frame boundary.
class AppStateNotifier final : public AppStateSdk {
public:
    explicit AppStateNotifier(ServiceContext& context) : ctx_(context) {}

    Event<AppState>& AppStateChanged() override { return changed_; }
    // The app was paused (sent to the background) or resumed. Repeats of the same state are one change.
    void Feed(bool paused);
    AppState State() const { return state_; }

private:
    ServiceContext& ctx_;
    Event<AppState> changed_;
    AppState state_ = AppState::Foreground;
};

}  // namespace engine::services
