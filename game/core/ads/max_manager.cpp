/*
 * Runs four ad formats through the mediation SDK: banner, medium rectangle, interstitial and
 * rewarded. Initialize subscribes to the SDK's ready event and starts it; OnSdkInitialized then
 * connects each format and makes the first full-screen loads. A full-screen show request raises
 * the blocker and stores the caller's callbacks, and the SDK's later events lower the blocker, run
 * the callbacks and load the next ad. Failed loads go through ScheduleRetry, which waits longer
 * each time. Interstitial and rewarded shows share interstitialTimeCounter, which keeps
 * interstitials apart, and the revenue of all formats ends in LogAdRevenuePaid.
 */
#include "game/core/ads/max_manager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/device/device.h"
#include "engine/services/build_settings.h"
#include "game/core/analytics/appsflyer_event_register.h"
#include "game/core/analytics/firebase_manager.h"
#include "game/core/analytics/impression_data.h"
#include "game/core/analytics/service_access.h"
#include "game/core/config_manager.h"
#include "game/core/data/data_manager.h"
#include "game/core/game_manager.h"
#include "game/core/scene/load_scene_manager.h"

namespace game {

namespace es = engine::services;

namespace {

// Density-independent heights; CalculateBannerHeight multiplies them by the screen density to get
// pixels.
constexpr float kBannerHeight = 50, kTabletBannerHeight = 90;
// Half of the 300 × 250 medium rectangle: its centre goes where its corner is placed from.
constexpr float kMRecHalfWidth = 150, kMRecHalfHeight = 125;
constexpr int32_t kLongestBackOff = 6;  // 2^6 = 64 seconds

// Null when there are no platform services, so callers test the result before they use it.
es::MediationSdk* Mediation() {
    es::PlatformServices* s = ServicesFor("MaxManager");
    return s ? &s->mediation : nullptr;
}

engine::Vec2 ScreenSize() {
    const engine::Device& device = engine::Runtime::Current().Get<engine::Device>();
    return {static_cast<float>(device.ScreenWidth()), static_cast<float>(device.ScreenHeight())};
}

const es::BuildSettings& Build() {
    return es::BuildSettings::Get();
}

// An empty action is skipped, so an SDK event may arrive before any show request has set one.
template <class F, class... A>
void RunIfSet(const F& action, const A&... args) {
    // A copy: the action may replace itself while it runs.
    if (F run = action) run(args...);
}

}  // namespace

// Read again at each request, so a change of the switch takes effect with the next call.
bool MaxManager::AdsEnabled() const {
    return GameManager::Instance()->IsEnableAds;
}

// A missing blocker is logged and nothing more: the ad request that called this carries on.
void MaxManager::SetBlocker(bool active) {
    if (engine::SceneObject* b = blocker.Get())
        b->SetActive(active);
    else
        engine::log::Error("MaxManager has no blocker");
}

// ---- start-up ---------------------------------------------------------------------------------

void MaxManager::Initialize() {
    es::MediationSdk* ads = Mediation();
    if (!ads) return;
    // The subscription list doubles as the "already initialised" mark. A second pass would
    // subscribe every handler twice, and each event would then count twice.
    if (!sdkSubscriptions.empty()) {
        engine::log::Warning("MaxManager is initialised already");
        return;
    }
    // Subscribed before InitializeSdk, so a ready event raised during that call is not missed.
    sdkSubscriptions.push_back(
        ads->SdkInitialized().Subscribe([this](const es::SdkConfiguration&) { OnSdkInitialized(); }));
    ads->SetSdkKey(Build().mediationSdkKey);
    ads->InitializeSdk();
    // Does not wait for the ready event. It also records the screen size, and from then on
    // FollowScreenSize reacts to changes.
    CalculateBannerHeight();
}

// Formats are set up only once the SDK reports that it is ready. The banner is created here but
// shown later, by ShowBannerRoutine.
void MaxManager::OnSdkInitialized() {
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeBannerAds();
    InitializeMRecAds();
    if (isShowMediationDebugger)
        if (es::MediationSdk* ads = Mediation()) ads->ShowMediationDebugger();
    StartRoutine(ShowBannerRoutine());
}

// Connects the seven events that interstitial and rewarded ads have in common. The subscriptions
// are kept in sdkSubscriptions, the same list that Initialize checks.
void MaxManager::SubscribeFullScreen(es::FullScreenAdEvents& e, const FullScreenHandlers& h) {
    auto& subs = sdkSubscriptions;
    subs.push_back(e.loaded.Subscribe(Bind(h.loaded)));
    subs.push_back(e.loadFailed.Subscribe(Bind(h.loadFailed)));
    subs.push_back(e.displayed.Subscribe(Bind(h.displayed)));
    subs.push_back(e.displayFailed.Subscribe(Bind(h.displayFailed)));
    subs.push_back(e.clicked.Subscribe(Bind(h.clicked)));
    subs.push_back(e.hidden.Subscribe(Bind(h.hidden)));
    subs.push_back(e.revenuePaid.Subscribe(Bind(h.revenuePaid)));
}

void MaxManager::InitializeInterstitialAds() {
    es::MediationSdk* ads = Mediation();
    if (!ads) return;
    // The handlers are matched to the events by position: loaded, load failed, displayed, display
    // failed, clicked, hidden, revenue paid. Five of them share one signature, so the compiler
    // does not notice if two of those are swapped.
    SubscribeFullScreen(
        ads->Interstitial(),
        {&MaxManager::OnInterstitialLoadedEvent, &MaxManager::OnInterstitialLoadFailedEvent,
         &MaxManager::OnInterstitialDisplayedEvent, &MaxManager::OnInterstitialAdFailedToDisplayEvent,
         &MaxManager::OnInterstitialClickedEvent, &MaxManager::OnInterstitialHiddenEvent,
         &MaxManager::OnInterstitialRevenuePaidEvent});
    // Comes after the subscriptions, so the outcome of the first load is heard and a failure
    // enters the retry row.
    LoadInterstitial();
}

void MaxManager::InitializeRewardedAds() {
    es::MediationSdk* ads = Mediation();
    if (!ads) return;
    SubscribeFullScreen(ads->Rewarded(),
                        {&MaxManager::OnRewardedAdLoadedEvent, &MaxManager::OnRewardedAdLoadFailedEvent,
                         &MaxManager::OnRewardedAdDisplayedEvent,
                         &MaxManager::OnRewardedAdFailedToDisplayEvent, &MaxManager::OnRewardedAdClickedEvent,
                         &MaxManager::OnRewardedAdHiddenEvent, &MaxManager::OnRewardedAdRevenuePaidEvent});
    // The reward event has no counterpart among interstitials, so it is subscribed apart from the
    // shared seven.
    sdkSubscriptions.push_back(
        ads->Rewarded().receivedReward.Subscribe(Bind(&MaxManager::OnRewardedAdReceivedRewardEvent)));
    LoadRewardedAd();
}

void MaxManager::InitializeBannerAds() {
    es::MediationSdk* ads = Mediation();
    if (!ads) return;
    const std::string& unit = Build().bannerAdUnitId;
    ads->CreateBanner(unit, es::AdViewPosition::BottomCenter);
    if (isAdaptiveBanner) ads->SetBannerExtraParameter(unit, "adaptive_banner", "true");
    ads->SetBannerBackgroundColor(unit, bannerColor);
    // Of the banner's notifications only the revenue does anything.
    sdkSubscriptions.push_back(
        ads->Banner().revenuePaid.Subscribe(Bind(&MaxManager::OnAdViewRevenuePaidEvent)));
}

void MaxManager::InitializeMRecAds() {
    es::MediationSdk* ads = Mediation();
    if (!ads) return;
    // This position is provisional: every ShowMRec overload sets a place before it shows the ad.
    ads->CreateMRec(Build().mrecAdUnitId, es::AdViewPosition::BottomCenter);
    sdkSubscriptions.push_back(
        ads->MRec().revenuePaid.Subscribe(Bind(&MaxManager::OnAdViewRevenuePaidEvent)));
}

void MaxManager::OnAdViewRevenuePaidEvent(const std::string&, const AdInfo& adInfo) {
    LogAdRevenuePaid(adInfo);
}

// Works out the height in pixels and in canvas units. For example, a plain banner on a phone with
// density 3 is 50 * 3 = 150 pixels high, and with a canvas scale factor of 1.5 that makes 100
// canvas units. An adaptive banner takes its height from the SDK, and the tablet test is then not
// made.
void MaxManager::CalculateBannerHeight() {
    es::MediationSdk* ads = Mediation();
    if (!ads) return;
    float height = kBannerHeight;
    if (isAdaptiveBanner)
        height = ads->GetAdaptiveBannerHeight(-1);
    else if (ads->IsTablet())
        height = kTabletBannerHeight;
    // Remembered as the size these values hold for; FollowScreenSize compares the current screen
    // with it.
    screenSize = ScreenSize();
    bannerHeightInPixels = height * ads->GetScreenDensity();
    // Without a canvas the pixel height is still updated, while bannerHeight keeps its former
    // value.
    if (const engine::Canvas* c = canvas.Get())
        bannerHeight = bannerHeightInPixels / c->ScaleFactor();
    else
        engine::log::Error("MaxManager has no canvas to give the banner's height in canvas units");
}

bool MaxManager::CanShowBanner() const {
    return DataManager::Instance()->IsLoaded() &&
           LoadSceneManager::Instance()->CurrentScene() != SceneId::Load;
}

// The SDK can be ready while the loading scene is still up or the data is not loaded. ShowBanner
// tests the ads switch only after this wait, so the setting at that later moment decides.
engine::Routine MaxManager::ShowBannerRoutine() {
    co_await engine::WaitUntil([this] { return CanShowBanner(); });
    ShowBanner();
}

void MaxManager::OnUpdate() {
    // The last step may take the counter slightly below zero, which is why ShowInterstitial tests
    // for zero or less.
    if (interstitialTimeCounter > 0) interstitialTimeCounter -= engine::Time::Delta();
    FollowScreenSize();
}

void MaxManager::FollowScreenSize() {
    if (screenSize == engine::Vec2{} || ScreenSize() == screenSize) return;  // not started, or the same
    // A phone that rotates or folds (a window resized): the banner's height and the medium
    // rectangle's place follow, as they were worked out for the screen they were made on.
    CalculateBannerHeight();
    // Only a rectangle placed from a UIRect is moved again. The other two ShowMRec overloads clear
    // mrecRt, and a UIRect that no longer exists gives null here.
    if (engine::UIRect* rt = mrecRt.Get()) PlaceMRec(*rt, mrecAnchors);
}

// ---- loading ----------------------------------------------------------------------------------

void MaxManager::LoadInterstitial() {
    if (es::MediationSdk* ads = Mediation()) ads->LoadInterstitial(Build().interstitialAdUnitId);
}

void MaxManager::LoadRewardedAd() {
    if (es::MediationSdk* ads = Mediation()) ads->LoadRewardedAd(Build().rewardedAdUnitId);
}

// Each format passes its own counter, pending flag and load method, so interstitial and rewarded
// retries run independently of each other.
void MaxManager::ScheduleRetry(int32_t& attempt, bool& pending, void (MaxManager::*load)()) {
    // A load made outside the row (a show request, an ad that closed) that fails while a retry
    // waits joins that row: one retry per format, so the loads keep to the schedule.
    if (pending) return;
    // Stops at the largest int32_t, because one more step would overflow a signed integer.
    if (attempt < std::numeric_limits<int32_t>::max()) attempt += 1;
    // The first failure waits 2 seconds, the second 4, the third 8, and from the sixth on it is
    // 64. The min also keeps the shift small however high the attempt count climbs.
    float delay = static_cast<float>(1 << std::min(kLongestBackOff, attempt));
    pending = true;
    StartRoutine(RetryAfter(delay, pending, load));
}

// The flag is held by reference across the wait, so it has to be a field of this manager and not a
// caller's local variable.
engine::Routine MaxManager::RetryAfter(float seconds, bool& pending, void (MaxManager::*load)()) {
    co_await engine::WaitSeconds(seconds);
    // Cleared before the load, so that a load which fails at once can schedule the next retry.
    pending = false;
    (this->*load)();
}

// ---- interstitials ----------------------------------------------------------------------------

void MaxManager::ShowInterstitial(const std::string& /*placement*/, std::function<void()> onFinished) {
    // A request with ads off or with the counter still running skips the ad and goes straight to
    // onFinished. When a show starts, onFinished is left to the displayed or display-failed event
    // instead, and the early return below prevents a second call.
    if (AdsEnabled() && interstitialTimeCounter <= 0) {
        engine::log::Info("Show interstitial ad");
        AppsflyerEventRegister::af_interstitial_ad_eligible();
        SetBlocker(true);
        // These actions replace those of the previous request. They capture onFinished by value
        // because they run after this method has returned.
        OnInterstitialAdDisplayed = [onFinished] {
            FirebaseManager::Instance()->ad_inter_show();
            if (onFinished) onFinished();
        };
        OnInterstitialAdFailedToDisplay = [onFinished](const ErrorInfo& error) {
            FirebaseManager::Instance()->ad_inter_fail(error.message);
            if (onFinished) onFinished();
        };
        OnInterstitialAdClicked = [] { FirebaseManager::Instance()->ad_inter_click(); };
        es::MediationSdk* ads = Mediation();
        const std::string& unit = Build().interstitialAdUnitId;
        // Missing services are handled like an ad that is not ready: the blocker comes down and
        // onFinished runs at once.
        if (ads && ads->IsInterstitialReady(unit)) {
            isShowingInterstitial = true;
            // The spacing counts from the request to show, not from the moment the ad closes.
            interstitialTimeCounter = ConfigManager::Instance()->InterstitialCapping;
            ads->ShowInterstitial(unit);
            return;
        }
        engine::log::Info("Interstitial ad not ready");
        // Asks for an ad for a later request; the current one does not wait for it.
        LoadInterstitial();
        SetBlocker(false);
    }
    if (onFinished) onFinished();
}

void MaxManager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) {
    // A successful load resets the row, so the next failure waits 2 seconds again.
    interstitialRetryAttempt = 0;
    AppsflyerEventRegister::af_interstitial_ad_api_called();
    FirebaseManager::Instance()->ad_inter_load();
}

void MaxManager::OnInterstitialLoadFailedEvent(const std::string&, const ErrorInfo&) {
    ScheduleRetry(interstitialRetryAttempt, interstitialRetryPending, &MaxManager::LoadInterstitial);
}

// The caller's onFinished runs here, when the ad opens, so the game may move on beneath it.
// isShowingInterstitial stays set until the ad is hidden.
void MaxManager::OnInterstitialDisplayedEvent(const std::string&, const AdInfo&) {
    engine::log::Info("displayed");
    AppsflyerEventRegister::af_interstitial_ad_displayed();
    SetBlocker(false);
    RunIfSet(OnInterstitialAdDisplayed);
}

void MaxManager::OnInterstitialAdFailedToDisplayEvent(const std::string&, const ErrorInfo& errorInfo,
                                                      const AdInfo&) {
    engine::log::Info("display failed");
    // The flag and the blocker are reset before the caller's action runs, so the action does not
    // find the failed show still marked as on screen.
    isShowingInterstitial = false;
    LoadInterstitial();
    SetBlocker(false);
    RunIfSet(OnInterstitialAdFailedToDisplay, errorInfo);
}

void MaxManager::OnInterstitialClickedEvent(const std::string&, const AdInfo&) {
    RunIfSet(OnInterstitialAdClicked);
}

// No caller's action runs here, as onFinished was already called on display. What remains is to
// end the showing state and load the next ad.
void MaxManager::OnInterstitialHiddenEvent(const std::string&, const AdInfo&) {
    engine::log::Info("hidden");
    isShowingInterstitial = false;
    SetBlocker(false);
    LoadInterstitial();
}

void MaxManager::OnInterstitialRevenuePaidEvent(const std::string&, const AdInfo& adInfo) {
    engine::log::Info("Interstitial revenue paid");
    LogAdRevenuePaid(adInfo);
}

// ---- rewarded ads -----------------------------------------------------------------------------

void MaxManager::ShowRewardedAd(const std::string& placement, std::function<void()> onSuccess,
                                std::function<void()> onFail) {
    // With ads switched off the player gets the reward without watching: onSuccess runs at once
    // and no event is logged.
    if (!AdsEnabled()) {
        if (onSuccess) onSuccess();
        return;
    }
    // A fresh event drops whatever an earlier request (or anybody else) had subscribed.
    rewardedAdDisplayed = {};
    rewardedAdReceivedReward = {};
    rewardedAdFailedToDisplay = {};
    rewardedRequest.clear();
    rewardedRequest.push_back(rewardedAdDisplayed.Subscribe(
        [placement] { FirebaseManager::Instance()->ads_reward_show(placement); }));
    // The placement and the callback are copied into the handler, since the reward arrives long
    // after this call has returned.
    rewardedRequest.push_back(rewardedAdReceivedReward.Subscribe([placement, onSuccess] {
        FirebaseManager::Instance()->ads_reward_complete(placement);
        if (onSuccess) onSuccess();
    }));
    rewardedRequest.push_back(
        rewardedAdFailedToDisplay.Subscribe([placement, onFail](const ErrorInfo& error) {
            FirebaseManager::Instance()->ads_reward_fail(placement, error.message);
            if (onFail) onFail();
        }));
    AppsflyerEventRegister::af_rewarded_ad_eligible();
    SetBlocker(true);
    es::MediationSdk* ads = Mediation();
    const std::string& unit = Build().rewardedAdUnitId;
    if (ads && ads->IsRewardedAdReady(unit)) {
        isShowingRewardedAd = true;
        // A rewarded ad restarts the interstitial spacing too, so an interstitial does not follow
        // directly after it.
        interstitialTimeCounter = ConfigManager::Instance()->InterstitialCapping;
        ads->ShowRewardedAd(unit);
        return;
    }
    engine::log::Warning("Rewarded ad not ready");
    LoadRewardedAd();
    // The blocker is lowered before the notice and onFail, so neither runs behind it. This path
    // does not raise rewardedAdFailedToDisplay; onFail is called directly.
    SetBlocker(false);
    AdNotLoadedYetNotify();
    if (onFail) onFail();
}

void MaxManager::AdNotLoadedYetNotify() {
    engine::SceneObject* notice = adNotLoadedYet.Get();
    if (!notice) {
        engine::log::Error("MaxManager has no adNotLoadedYet notice");
        return;
    }
    // Off and on again: the notice plays from its start.
    notice->SetActive(false);
    notice->SetActive(true);
}

void MaxManager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) {
    rewardedRetryAttempt = 0;
    AppsflyerEventRegister::af_rewarded_ad_api_called();
}

// Uses the same growing delays as interstitials, but with the counter and the pending flag of the
// rewarded format.
void MaxManager::OnRewardedAdLoadFailedEvent(const std::string&, const ErrorInfo&) {
    ScheduleRetry(rewardedRetryAttempt, rewardedRetryPending, &MaxManager::LoadRewardedAd);
}

void MaxManager::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) {
    // Each display allows one reward; OnRewardedAdReceivedRewardEvent sets the flag when it has
    // been granted.
    rewardedThisShow = false;
    AppsflyerEventRegister::af_rewarded_ad_displayed();
    rewardedAdDisplayed.Raise();
}

void MaxManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const ErrorInfo& errorInfo,
                                                  const AdInfo&) {
    // State is reset before the event is raised, because the subscriber runs the caller's onFail,
    // which may ask for another ad.
    isShowingRewardedAd = false;
    LoadRewardedAd();
    SetBlocker(false);
    rewardedAdFailedToDisplay.Raise(errorInfo);
}

// Does nothing, but has to exist: SubscribeFullScreen binds a handler for each of its seven
// events.
void MaxManager::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {}

void MaxManager::OnRewardedAdRevenuePaidEvent(const std::string&, const AdInfo& adInfo) {
    LogAdRevenuePaid(adInfo);
}

void MaxManager::OnRewardedAdHiddenEvent(const std::string&, const AdInfo&) {
    LoadRewardedAd();
    isShowingRewardedAd = false;
    SetBlocker(false);
    // Raised last, when the flag and the blocker are already reset. ShowRewardedAd does not renew
    // this event as it does the other three, so its subscribers stay from one request to the next.
    rewardedAdHidden.Raise();
}

void MaxManager::OnRewardedAdReceivedRewardEvent(const std::string&, const es::Reward&, const AdInfo&) {
    // A network that raises the reward again for the same ad pays once: the success action and
    // the completion events run once per show.
    if (std::exchange(rewardedThisShow, true)) {
        // The exchange returns the old value: the first reward finds false and goes on, a second
        // one for the same display finds true and ends here.
        engine::log::Warning("The rewarded ad granted its reward again; it counts once");
        return;
    }
    AppsflyerEventRegister::af_rewarded_ad_completed();
    // The ad stays on screen after its reward: it is still showing (for the app-open ads) until
    // it is hidden.
    SetBlocker(false);
    // Reaches the handler that ShowRewardedAd subscribed, which logs the completion and runs
    // onSuccess.
    rewardedAdReceivedReward.Raise();
}

// ---- banner and medium rectangle --------------------------------------------------------------

void MaxManager::ShowBanner() {
    if (!AdsEnabled()) return;
    if (es::MediationSdk* ads = Mediation()) ads->ShowBanner(Build().bannerAdUnitId);
}

void MaxManager::HideBanner() {
    if (!AdsEnabled()) return;
    if (es::MediationSdk* ads = Mediation()) ads->HideBanner(Build().bannerAdUnitId);
}

// Places the ad over a UI rectangle. The rectangle and its anchoring are remembered only after the
// placing succeeds, so that FollowScreenSize can repeat it when the screen changes.
void MaxManager::ShowMRec(engine::UIRect& rt, AnchorsType anchorsType) {
    if (!AdsEnabled()) return;
    es::MediationSdk* ads = Mediation();
    if (!ads || !PlaceMRec(rt, anchorsType)) return;
    mrecRt = engine::Ref<engine::UIRect>(&rt);
    mrecAnchors = anchorsType;
    ads->ShowMRec(Build().mrecAdUnitId);
}

// Converts a canvas position, measured from the centre with y upwards, into density-independent
// units from the top left with y downwards. Example: a 1080 x 1920 canvas with scale factor 1 and
// density 3 gives toDp = 1/3. A centred rectangle at (0, 0) gets x = 540 / 3 - 150 = 30 and y =
// 960 / 3 - 125 = 195.
bool MaxManager::PlaceMRec(engine::UIRect& rt, AnchorsType anchorsType) {
    es::MediationSdk* ads = Mediation();
    engine::UIRect* main = GameManager::Instance()->CanvasRt();
    const engine::Canvas* c = canvas.Get();
    if (!ads) return false;
    if (!main || !c) {
        engine::log::Error(
            "MaxManager needs GameManager's canvasRt and a canvas to place the medium rectangle");
        return false;
    }
    engine::Vec2 size = main->Size();
    engine::Vec2 at = rt.AnchoredPosition();
    // Turns a position relative to the top or bottom edge into one relative to the centre. On a
    // canvas 1920 high, Top with at.y = -375 gives y0 = 585, and y becomes (960 - 585) / 3 - 125 =
    // 0 at a toDp of 1/3: the ad touches the top edge.
    float offset = anchorsType == AnchorsType::Top      ? size.y / 2
                   : anchorsType == AnchorsType::Bottom ? -size.y / 2
                                                        : 0;
    float y0 = at.y + offset;
    // Canvas units times the scale factor are pixels, and pixels divided by the density are
    // density-independent units.
    float toDp = c->ScaleFactor() / ads->GetScreenDensity();
    float x = (size.x / 2 + at.x) * toDp - kMRecHalfWidth;
    float y = (size.y / 2 - y0) * toDp - kMRecHalfHeight;
    ads->UpdateMRecPosition(Build().mrecAdUnitId, x, y);
    return true;
}

// x and y go to the SDK as they are, without the canvas conversion or the half-size shift of
// PlaceMRec.
void MaxManager::ShowMRec(int32_t x, int32_t y) {
    if (!AdsEnabled()) return;
    es::MediationSdk* ads = Mediation();
    if (!ads) return;
    mrecRt = {};  // a place of its own, in density-independent units
    ads->UpdateMRecPosition(Build().mrecAdUnitId, static_cast<float>(x), static_cast<float>(y));
    ads->ShowMRec(Build().mrecAdUnitId);
}

void MaxManager::ShowMRec(es::AdViewPosition position) {
    if (!AdsEnabled()) return;
    es::MediationSdk* ads = Mediation();
    if (!ads) return;
    // Forgets the UI rectangle of an earlier show; otherwise the next change of screen size would
    // move the ad back to it.
    mrecRt = {};
    ads->UpdateMRecPosition(Build().mrecAdUnitId, position);
    ads->ShowMRec(Build().mrecAdUnitId);
}

// mrecRt is kept, so a hidden rectangle still follows changes of the screen size.
void MaxManager::HideMRec() {
    if (!AdsEnabled()) return;
    if (es::MediationSdk* ads = Mediation()) ads->HideMRec(Build().mrecAdUnitId);
}

// ---- consent and revenue ----------------------------------------------------------------------

void MaxManager::LoadAndShowCmpFlow() {
    // The empty callback means that the outcome of the consent form is not used here.
    if (es::MediationSdk* ads = Mediation()) ads->Cmp().ShowCmpForExistingUser([](const auto&) {});
}

// Answers from the geography in the SDK's configuration; without the mediation the answer is
// false.
bool MaxManager::IsPrivacyOptionRequired() const {
    es::MediationSdk* ads = Mediation();
    return ads && ads->Configuration().consentFlowUserGeography == es::ConsentGeography::Gdpr;
}

// Builds one record from the ad's details and sends it to both Firebase and the ad-revenue
// service. Without platform services neither gets it, since the country code comes from there as
// well.
void MaxManager::LogAdRevenuePaid(const AdInfo& adInfo) {
    es::PlatformServices* s = ServicesFor("MaxManager");
    if (!s) return;
    ImpressionData data("appLovin", adInfo.adFormat, s->mediation.Configuration().countryCode,
                        adInfo.adUnitIdentifier, adInfo.networkName, adInfo.placement, adInfo.revenue);
    FirebaseManager::Instance()->LogAdRevenuePaid(data);
    // The amount is passed on unconverted and labelled as US dollars.
    s->adRevenue.LogAdRevenue("applovin_max", es::MediationNetwork::EngineMediation, data.revenue, "USD",
                                data.ToDictionary());
}

// PlaceMRec gives an offset to Top and Bottom only; any other value is placed as Center.
static engine::EnumRegistration<AnchorsType> anchorsType("AnchorsType",
                                                         {{"Top", 0}, {"Center", 1}, {"Bottom", 2}},
    "How the medium-rectangle ad sits on its rectangle vertically.");

static engine::TypeRegistration<MaxManager> registration("MaxManager", [](auto& t) {
    t.Describe("The ads of the game (on the core object): banner, medium rectangle, interstitials and "
               "rewarded ads.");
    t.Field("isShowMediationDebugger", &MaxManager::isShowMediationDebugger);
    t.Field("isAdaptiveBanner", &MaxManager::isAdaptiveBanner);
    t.Field("canvas", &MaxManager::canvas);
    t.Field("blocker", &MaxManager::blocker);
    t.Field("adNotLoadedYet", &MaxManager::adNotLoadedYet);
    t.Field("bannerColor", &MaxManager::bannerColor);
    // A value above zero set through this field holds back the first interstitial until OnUpdate
    // has counted it down.
    t.Field("interstitialTimeCounter", &MaxManager::interstitialTimeCounter);
    t.Op("Initialize", &MaxManager::Initialize);
    t.Op("ShowBanner", &MaxManager::ShowBanner);
    t.Op("HideBanner", &MaxManager::HideBanner);
    t.Op("HideMRec", &MaxManager::HideMRec);
    t.Op("LoadAndShowCmpFlow", &MaxManager::LoadAndShowCmpFlow);
});

}  // namespace game
