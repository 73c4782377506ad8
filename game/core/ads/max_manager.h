#pragma once
// The game's only gateway to the ad mediation service: a banner at the bottom of the screen, a
// medium rectangle that screens place over a rectangle of their own, interstitials between
// levels held back by a capping interval after any full-screen ad, and rewarded ads with a
// success and a failure action. Every step of an ad's life goes to analytics and attribution,
// and the revenue of every paid impression to both.
//
// Full-screen ads are requested from the main thread and every notification arrives there.
// GameManager.IsEnableAds off stops only the show operations: nothing is shown, an interstitial
// request finishes at once and a rewarded request succeeds at once; loading goes on.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/services/sdk/mediation_sdk.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "game/common/singleton/singleton_component.h"

namespace game {

// How a UI rectangle is anchored vertically.
enum class AnchorsType : int32_t { Top = 0, Center = 1, Bottom = 2 };

class MaxManager : public SingletonComponent<MaxManager> {
  public:
    using ErrorInfo = engine::services::ErrorInfo;
    using AdInfo = engine::services::AdInfo;

    // Configured on the core object.
    bool isShowMediationDebugger = false;
    bool isAdaptiveBanner = false;
    engine::Ref<engine::Canvas> canvas;
    // Active while a full-screen ad is being requested or shown; it blocks input.
    engine::Ref<engine::SceneObject> blocker;
    // Shown when a rewarded ad is asked for and none is loaded.
    engine::Ref<engine::SceneObject> adNotLoadedYet;
    engine::Color bannerColor = engine::Color::Black();
    // Seconds before the next interstitial may show; -1 lets the first request of a run show.
    float interstitialTimeCounter = -1;

    // Run-time state.
    bool isShowingInterstitial = false;
    bool isShowingRewardedAd = false;
    int32_t interstitialRetryAttempt = 0;
    int32_t rewardedRetryAttempt = 0;
    // A retry of the format is scheduled and has not loaded yet.
    bool interstitialRetryPending = false;
    bool rewardedRetryPending = false;
    // The rewarded ad on screen (or the last one) has granted its reward.
    bool rewardedThisShow = false;

    // The actions of the latest interstitial request.
    std::function<void()> OnInterstitialAdDisplayed;
    std::function<void(const ErrorInfo&)> OnInterstitialAdFailedToDisplay;
    std::function<void()> OnInterstitialAdClicked;
    // Each ShowRewardedAd replaces everything subscribed to the first three; rewardedAdHidden is
    // never replaced.
    engine::Event<> rewardedAdDisplayed;
    engine::Event<> rewardedAdReceivedReward;
    engine::Event<const ErrorInfo&> rewardedAdFailedToDisplay;
    engine::Event<> rewardedAdHidden;

    bool IsShowingAds() const { return isShowingInterstitial || isShowingRewardedAd; }
    // The banner's height in screen pixels, and in canvas units.
    float BannerHeightInPixels() const { return bannerHeightInPixels; }
    float BannerHeight() const { return bannerHeight; }

    // Starts the SDK; the formats are set up once it reports that it has started.
    void Initialize();

    // `onFinished` runs exactly once: when the ad is displayed (not when it closes), when it
    // fails to display, when none is loaded, or at once when ads are off or the capping interval
    // has not run out. `placement` is not used.
    void ShowInterstitial(const std::string& placement, std::function<void()> onFinished);
    // `onSuccess` runs when the reward is granted (at once when ads are off); `onFail` when no ad
    // is loaded or it fails to display. `placement` labels the analytics events.
    void ShowRewardedAd(const std::string& placement, std::function<void()> onSuccess,
                        std::function<void()> onFail);

    void ShowBanner();
    void HideBanner();
    // Centres the medium rectangle on `rt`'s anchored position.
    void ShowMRec(engine::UIRect& rt, AnchorsType anchorsType);
    // Its top-left corner at (x, y), density-independent units from the screen's top-left.
    void ShowMRec(int32_t x, int32_t y);
    void ShowMRec(engine::services::AdViewPosition position);
    void HideMRec();

    void LoadAndShowCmpFlow();
    bool IsPrivacyOptionRequired() const;

    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();
    void InitializeMRecAds();
    void LoadInterstitial();
    void LoadRewardedAd();
    void AdNotLoadedYetNotify();
    void LogAdRevenuePaid(const AdInfo& adInfo);

    // The capping clock.
    void OnUpdate() override;

  private:
    void OnSdkInitialized();
    void CalculateBannerHeight();
    // Places the medium rectangle's centre on `rt`'s anchored position; false when it cannot.
    bool PlaceMRec(engine::UIRect& rt, AnchorsType anchorsType);
    // Works the banner's height and the medium rectangle's place out again when the screen's
    // size changed.
    void FollowScreenSize();
    bool CanShowBanner() const;
    engine::Routine ShowBannerRoutine();
    // Load with back-off: 2, 4, 8, 16, 32, then every 64 seconds; one retry pending per format.
    engine::Routine RetryAfter(float seconds, bool& pending, void (MaxManager::*load)());
    void ScheduleRetry(int32_t& attempt, bool& pending, void (MaxManager::*load)());
    void SetBlocker(bool active);
    bool AdsEnabled() const;

    void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const ErrorInfo& errorInfo);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const ErrorInfo& errorInfo,
                                              const AdInfo& adInfo);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);

    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const ErrorInfo& errorInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const ErrorInfo& errorInfo,
                                          const AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const engine::services::Reward& reward,
                                         const AdInfo& adInfo);
    // The banner's and the medium rectangle's.
    void OnAdViewRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);

    // The handlers of one full-screen format, one per notification.
    using AdHandler = void (MaxManager::*)(const std::string&, const AdInfo&);
    struct FullScreenHandlers {
        AdHandler loaded;
        void (MaxManager::*loadFailed)(const std::string&, const ErrorInfo&);
        AdHandler displayed;
        void (MaxManager::*displayFailed)(const std::string&, const ErrorInfo&, const AdInfo&);
        AdHandler clicked, hidden, revenuePaid;
    };
    void SubscribeFullScreen(engine::services::FullScreenAdEvents& events,
                             const FullScreenHandlers& handlers);
    // A handler of this manager as a notification's subscriber.
    template <class... A>
    auto Bind(void (MaxManager::*handler)(A...)) {
        return [this, handler](A... args) { (this->*handler)(args...); };
    }

    engine::Vec2 screenSize;  // the screen the banner and the medium rectangle were placed for
    // The rectangle the medium rectangle was last placed over, and its anchor.
    engine::Ref<engine::UIRect> mrecRt;
    AnchorsType mrecAnchors = AnchorsType::Center;
    float bannerHeightInPixels = 0;
    float bannerHeight = 0;
    std::vector<engine::Subscription> sdkSubscriptions;
    // The current rewarded request's own actions on the rewarded events.
    std::vector<engine::Subscription> rewardedRequest;
};

}  // namespace game
