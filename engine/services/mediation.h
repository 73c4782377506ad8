#pragma once
// The ad mediation service: interstitial, rewarded, banner and medium-rectangle ads by ad unit,
// screen utilities, a mediation debugger and the consent-management flow.
//
//   MediationService& ads = services.Mediation();
//   subscriptions.push_back(ads.SdkInitialized().Subscribe([&](const SdkConfiguration& c) { ... }));
//   ads.SetSdkKey(BuildSettings::Get().mediationSdkKey);
//   ads.InitializeSdk();
//   ...
//   subscriptions.push_back(ads.Interstitial().loaded.Subscribe([&](const std::string& unit, const AdInfo&) { ... }));
//   ads.LoadInterstitial(unit);
//   if (ads.IsInterstitialReady(unit)) ads.ShowInterstitial(unit);
//
// Every call is made on the main thread, and every notification arrives there, at a frame
// boundary: never from inside the call that causes it. Loads take the settings' latency, their
// outcome is drawn from the settings, and a shown ad stays on the screen (AdScreen) until the
// player closes it or its time is up. Ad unit ids and the SDK key are checked for their form and
// never written to the log.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/services/ad_screen.h"
#include "engine/services/service_context.h"

namespace engine::services {

struct SdkConfiguration {
    bool isSuccessfullyInitialized = false;
    std::string countryCode;
    ConsentGeography consentFlowUserGeography = ConsentGeography::Unknown;
};

// One ad as the mediation reports it.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;  // AdFormatLabel
    std::string networkName;
    std::string networkPlacement;
    std::string placement;  // as given to the show call; empty when none was
    double revenue = 0;     // US dollars for the impression
};

enum class AdErrorCode : int32_t {
    Unspecified = -1,
    NoFill = 204,
    NetworkError = -1000,
    NotInitialized = -5001,
    InvalidAdUnit = -5002,
    AdNotReady = -5201,
    FullScreenAdAlreadyShowing = -5202,
    DisplayFailed = -5203,
};

struct ErrorInfo {
    AdErrorCode code = AdErrorCode::Unspecified;
    std::string message;
};

struct Reward {
    std::string label;
    int32_t amount = 0;
};

// The notifications of interstitial ads; each gets the ad unit id first.
struct FullScreenAdEvents {
    Event<const std::string&, const AdInfo&> loaded;
    Event<const std::string&, const ErrorInfo&> loadFailed;
    Event<const std::string&, const AdInfo&> displayed;
    Event<const std::string&, const ErrorInfo&, const AdInfo&> displayFailed;
    Event<const std::string&, const AdInfo&> clicked;
    Event<const std::string&, const AdInfo&> hidden;
    Event<const std::string&, const AdInfo&> revenuePaid;
};

struct RewardedAdEvents : FullScreenAdEvents {
    Event<const std::string&, const Reward&, const AdInfo&> receivedReward;
};

// The notifications of banners and medium rectangles.
struct AdViewEvents {
    Event<const std::string&, const AdInfo&> loaded;
    Event<const std::string&, const ErrorInfo&> loadFailed;
    Event<const std::string&, const AdInfo&> clicked;
    Event<const std::string&, const AdInfo&> revenuePaid;
    Event<const std::string&, const AdInfo&> expanded;
    Event<const std::string&, const AdInfo&> collapsed;
};

enum class AdViewPosition : int32_t {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

enum class ConsentChoice : int32_t { Accept, Reject };

struct CmpError {
    int32_t code = 0;
    std::string message;
};

class MediationService;

// The consent-management service: a dialog that asks an existing user again for consent.
class ConsentFlow {
public:
    // `done` gets no error once the player has answered, or the reason the flow cannot be shown.
    using Completion = std::function<void(const std::optional<CmpError>&)>;

    explicit ConsentFlow(MediationService& mediation) : mediation_(mediation) {}

    void ShowCmpForExistingUser(Completion done);
    bool IsDialogShown() const { return shown_; }
    // The player's answer: closes the dialog. False when no dialog is shown.
    bool Answer(ConsentChoice choice);
    // The last answer this run; none before the player has answered.
    std::optional<bool> HasUserConsent() const { return consent_; }

private:
    MediationService& mediation_;
    bool shown_ = false;
    Completion done_;
    std::optional<bool> consent_;
};

// A line of the mediation debugger: one ad unit (named by its format, never by its id).
struct DebuggerEntry {
    AdFormat format = AdFormat::Interstitial;
    std::string state;  // "loading", "ready", "showing", "not loaded", "hidden", "shown"
    int loads = 0, fills = 0, failures = 0, impressions = 0;
};

class MediationService final : public AdViewSource {
public:
    explicit MediationService(ServiceContext& context);
    ~MediationService() override;

    // Start-up.
    void SetSdkKey(const std::string& key);
    void InitializeSdk();
    bool IsInitialized() const { return initialized_; }
    Event<const SdkConfiguration&>& SdkInitialized() { return sdkInitialized_; }
    const SdkConfiguration& Configuration() const { return configuration_; }

    // Interstitials.
    FullScreenAdEvents& Interstitial() { return interstitial_; }
    void LoadInterstitial(const std::string& adUnit);
    bool IsInterstitialReady(const std::string& adUnit) const;
    void ShowInterstitial(const std::string& adUnit, const std::string& placement = {},
                          const std::string& customData = {});

    // Rewarded ads.
    RewardedAdEvents& Rewarded() { return rewarded_; }
    void LoadRewardedAd(const std::string& adUnit);
    bool IsRewardedAdReady(const std::string& adUnit) const;
    void ShowRewardedAd(const std::string& adUnit, const std::string& placement = {},
                        const std::string& customData = {});

    // Banners.
    AdViewEvents& Banner() { return bannerEvents_; }
    void CreateBanner(const std::string& adUnit, AdViewPosition position);
    void ShowBanner(const std::string& adUnit);
    void HideBanner(const std::string& adUnit);
    void SetBannerExtraParameter(const std::string& adUnit, const std::string& key, const std::string& value);
    void SetBannerBackgroundColor(const std::string& adUnit, Color color);

    // Medium rectangles (300 × 250).
    AdViewEvents& MRec() { return mrecEvents_; }
    void CreateMRec(const std::string& adUnit, AdViewPosition position);
    void ShowMRec(const std::string& adUnit);
    void HideMRec(const std::string& adUnit);
    void SetMRecExtraParameter(const std::string& adUnit, const std::string& key, const std::string& value);
    void UpdateMRecPosition(const std::string& adUnit, AdViewPosition position);
    // The top-left corner in density-independent units from the screen's top-left corner.
    void UpdateMRecPosition(const std::string& adUnit, float x, float y);

    // Utilities. Widths and heights in density-independent units.
    // The height of an adaptive banner for a width (-1: the screen's full width).
    float GetAdaptiveBannerHeight(float width = -1) const;
    bool IsTablet() const;
    // Pixels per density-independent unit.
    float GetScreenDensity() const;

    // The mediation debugger: an overlay listing each ad unit and its state.
    void ShowMediationDebugger();
    void HideMediationDebugger() { debuggerShown_ = false; }
    bool IsMediationDebuggerShown() const { return debuggerShown_; }
    std::vector<DebuggerEntry> DebuggerEntries() const;

    ConsentFlow& Cmp() { return cmp_; }

    // The screen's view of the banners and medium rectangles.
    void VisibleViews(std::vector<AdViewOnScreen>& out) const override;
    bool ClickView(AdFormat format) override;

    // The settings changed: draws start again from their seeds.
    void ResetDraws();

private:
    friend class ConsentFlow;
    enum class LoadState { None, Loading, Ready };

    struct FullScreenUnit {
        AdFormat format = AdFormat::Interstitial;
        LoadState load = LoadState::None;
        uint64_t loadToken = 0;
        uint64_t presentation = 0;  // the ad on screen, if any
        bool rewardAfterHidden = false;  // its reward comes once it has been hidden ("late")
        int loads = 0, fills = 0, failures = 0, impressions = 0;
    };
    struct ViewUnit {
        AdFormat format = AdFormat::Banner;
        AdViewPosition position = AdViewPosition::BottomCenter;
        std::optional<Vec2> positionDp;  // set by UpdateMRecPosition(x, y)
        bool visible = false;
        std::vector<std::pair<std::string, std::string>> extras;
        Color background = Color::Clear();
        bool loading = false;
        bool filled = false;
        bool impressionPaid = false;  // for the ad now in the view
        bool refreshDue = false;      // a refresh came while hidden
        uint64_t loadToken = 0;
        int loads = 0, fills = 0, failures = 0, impressions = 0;
    };

    bool Ready(const char* call) const;
    bool CheckUnit(const std::string& adUnit, AdFormat format, const char* call);
    const FullScreenAdSettings& FullScreenSettings(AdFormat format) const;
    const AdViewSettings& ViewSettings(AdFormat format) const;
    Draws& DrawsOf(AdFormat format);
    FullScreenAdEvents& EventsOf(AdFormat format);
    AdViewEvents& ViewEventsOf(AdFormat format);
    AdInfo InfoFor(const std::string& adUnit, AdFormat format, const std::string& placement) const;

    void Load(const std::string& adUnit, AdFormat format);
    void LoadDone(const std::string& adUnit, uint64_t token);
    bool IsReady(const std::string& adUnit, AdFormat format) const;
    void Show(const std::string& adUnit, AdFormat format, const std::string& placement);
    void GrantReward(const std::string& adUnit, uint64_t presentation, AdInfo info);
    void RaiseReward(const std::string& adUnit, const AdInfo& info);

    ViewUnit* FindView(const std::string& adUnit, AdFormat format, const char* call);
    void CreateView(const std::string& adUnit, AdFormat format, AdViewPosition position);
    void SetViewVisible(const std::string& adUnit, AdFormat format, bool visible);
    void SetExtra(const std::string& adUnit, AdFormat format, const std::string& key, const std::string& value);
    void LoadView(const std::string& adUnit);
    void ViewLoadDone(const std::string& adUnit, uint64_t token);
    void ScheduleRefresh(const std::string& adUnit, uint64_t token);
    void PayImpression(const std::string& adUnit, ViewUnit& view);
    // The view's size in density-independent units.
    Vec2 ViewSizeDp(const ViewUnit& view) const;

    ServiceContext& ctx_;
    std::string sdkKey_;
    bool initializing_ = false;
    bool initialized_ = false;
    SdkConfiguration configuration_;
    Event<const SdkConfiguration&> sdkInitialized_;
    FullScreenAdEvents interstitial_;
    RewardedAdEvents rewarded_;
    AdViewEvents bannerEvents_, mrecEvents_;
    std::map<std::string, FullScreenUnit> fullScreen_;
    std::map<std::string, ViewUnit> views_;
    Draws interstitialDraws_, rewardedDraws_, bannerDraws_, mrecDraws_;
    bool debuggerShown_ = false;
    ConsentFlow cmp_;
};

}  // namespace engine::services
