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
#include "engine/services/sdk/mediation_sdk.h"
#include "engine/services/service_context.h"

namespace engine::services {

enum class ConsentChoice : int32_t { Accept, Reject };

class MediationService;

// The key of the device's key/value store under which the consent flow keeps the player's answer
// ("true": consent given, "false": refused), as a consent SDK keeps it on the device.
inline constexpr const char* kConsentKey = "ConsentFlow.HasUserConsent";

// The consent-management service: a dialog that asks for consent, at the SDK's start (see
// MediationSettings::consentFlowAtStart) or again for an existing user. The answer is kept on the
// device at once and read when the SDK starts, so that a later run does not ask again.
class ConsentFlow final : public ConsentFlowSdk {
public:
    explicit ConsentFlow(MediationService& mediation) : mediation_(mediation) {}

    void ShowCmpForExistingUser(Completion done) override;
    bool IsDialogShown() const { return shown_; }
    // The player's answer: closes the dialog and is kept on the device. False when no dialog is shown.
    bool Answer(ConsentChoice choice);
    // The answer the mediation works with: the last one given, or the one kept on the device
    // once the SDK has started; none before either.
    std::optional<bool> HasUserConsent() const { return consent_; }

private:
    friend class MediationService;
    // Shows the dialog; `done` runs at the frame boundary after the answer.
    void Ask(Completion done);
    // Reads the answer kept on the device.
    void ReadKept();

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

class MediationService final : public MediationSdk, public AdViewSource {
public:
    explicit MediationService(ServiceContext& context);
    ~MediationService() override;

    // Start-up.
    void SetSdkKey(const std::string& key) override;
    void InitializeSdk() override;
    bool IsInitialized() const { return initialized_; }
    Event<const SdkConfiguration&>& SdkInitialized() override { return sdkInitialized_; }
    const SdkConfiguration& Configuration() const override { return configuration_; }

    // Interstitials.
    FullScreenAdEvents& Interstitial() override { return interstitial_; }
    void LoadInterstitial(const std::string& adUnit) override;
    bool IsInterstitialReady(const std::string& adUnit) const override;
    void ShowInterstitial(const std::string& adUnit, const std::string& placement = {},
                          const std::string& customData = {}) override;

    // Rewarded ads.
    RewardedAdEvents& Rewarded() override { return rewarded_; }
    void LoadRewardedAd(const std::string& adUnit) override;
    bool IsRewardedAdReady(const std::string& adUnit) const override;
    void ShowRewardedAd(const std::string& adUnit, const std::string& placement = {},
                        const std::string& customData = {}) override;

    // Banners.
    AdViewEvents& Banner() override { return bannerEvents_; }
    void CreateBanner(const std::string& adUnit, AdViewPosition position) override;
    void ShowBanner(const std::string& adUnit) override;
    void HideBanner(const std::string& adUnit) override;
    void SetBannerExtraParameter(const std::string& adUnit, const std::string& key, const std::string& value) override;
    void SetBannerBackgroundColor(const std::string& adUnit, Color color) override;

    // Medium rectangles (300 × 250).
    AdViewEvents& MRec() override { return mrecEvents_; }
    void CreateMRec(const std::string& adUnit, AdViewPosition position) override;
    void ShowMRec(const std::string& adUnit) override;
    void HideMRec(const std::string& adUnit) override;
    void SetMRecExtraParameter(const std::string& adUnit, const std::string& key, const std::string& value);
    void UpdateMRecPosition(const std::string& adUnit, AdViewPosition position) override;
    // The top-left corner in density-independent units from the screen's top-left corner.
    void UpdateMRecPosition(const std::string& adUnit, float x, float y) override;

    // Utilities. Widths and heights in density-independent units.
    // The height of an adaptive banner for a width (-1: the screen's full width).
    float GetAdaptiveBannerHeight(float width = -1) const override;
    bool IsTablet() const override;
    // Pixels per density-independent unit.
    float GetScreenDensity() const override;

    // The mediation debugger: an overlay listing each ad unit and its state.
    void ShowMediationDebugger() override;
    void HideMediationDebugger() { debuggerShown_ = false; }
    bool IsMediationDebuggerShown() const { return debuggerShown_; }
    std::vector<DebuggerEntry> DebuggerEntries() const;

    ConsentFlow& Cmp() override { return cmp_; }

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
        std::string network;        // of the waterfall, that filled the ad held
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
        std::string network;  // of the waterfall, that filled the ad in the view
        bool impressionPaid = false;  // for the ad now in the view
        bool refreshDue = false;      // a refresh came while hidden
        uint64_t loadToken = 0;
        int loads = 0, fills = 0, failures = 0, impressions = 0;
    };

    bool Ready(const char* call) const;
    bool CheckUnit(const std::string& adUnit, AdFormat format, const char* call);
    const FullScreenAdSettings& FullScreenSettings(AdFormat format) const;
    const AdViewSettings& ViewSettings(AdFormat format) const;
    const AdLoadSettings& LoadSettings(AdFormat format) const;
    Draws& DrawsOf(AdFormat format);
    FullScreenAdEvents& EventsOf(AdFormat format);
    AdViewEvents& ViewEventsOf(AdFormat format);
    AdInfo InfoFor(const std::string& adUnit, AdFormat format, const std::string& placement,
                   const std::string& network) const;
    Fill DrawWaterfall(AdFormat format, std::string& filledBy);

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
