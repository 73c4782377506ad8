#pragma once
// App-open ads: at most one held at a time, usable for four hours (on the device's local clock)
// after it loaded; the next one is loaded after each show. One is shown on the way out of the
// loading scene for a player past the first level, and each time the app comes back to the
// foreground while ConfigManager.IsAOAOnSwitch is on; never while the mediation's interstitial
// or rewarded ad is on screen, and never with GameManager.IsEnableAds off. Its revenue is only
// written to the log.

#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/device/device.h"
#include "engine/services/sdk/app_open_sdk.h"
#include "game/common/singleton/singleton_component.h"

namespace game {

class AdMobManager : public SingletonComponent<AdMobManager> {
  public:
    static constexpr double ValidSeconds = 4 * 60 * 60;

    // Starts the SDK, the first load and the launch routine.
    void Initialize();
    void LoadAppOpenAd();
    void ShowAppOpenAd();
    // Starts the launch routine once more.
    void ShowAOAOnOpen();
    // An ad is held, the SDK can show it, and the local time is before its expiry.
    bool IsAppOpenAdAvailable() const;
    const engine::DateTime& ExpireTime() const { return expireTime; }

    void OnAppStateChanged(engine::services::AppState state);
    void RegisterEventHandlers(const std::shared_ptr<engine::services::AppOpenAd>& ad);
    engine::Routine ShowAOAOnOpenRoutine();

    void OnCreate() override;
    void OnDestroy() override;

  private:
    void OnAdLoaded(std::shared_ptr<engine::services::AppOpenAd> ad,
                    const std::optional<engine::services::AdError>& error);

    std::shared_ptr<engine::services::AppOpenAd> appOpenAd;
    engine::DateTime expireTime;
    engine::Subscription appStateChanged;
    std::vector<engine::Subscription> adEvents;  // of the held ad
};

}  // namespace game
