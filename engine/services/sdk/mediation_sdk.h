#pragma once
// The ad mediation SDK as the game uses it: exactly the calls the game makes and the
// notifications it is told, with their data. The local service (engine/services/mediation.h)
// implements it for desktop and headless runs; a phone build implements it over the real SDK
// (docs/android.md). Which one a run gets is the composition root's choice (engine/runtime).
//
// Every call is made on the main thread, and every notification must arrive there, at a frame
// boundary: never from inside the call that causes it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/math.h"

namespace engine::services {

// The consent-flow geography that the mediation configuration reports for the user.
enum class ConsentGeography : int32_t { Unknown, Gdpr, Other };
const char* ConsentGeographyName(ConsentGeography g);

struct SdkConfiguration {
    bool isSuccessfullyInitialized = false;
    std::string countryCode;
    ConsentGeography consentFlowUserGeography = ConsentGeography::Unknown;
};

// One ad as the mediation reports it.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;  // "INTER", "REWARDED", "BANNER", "MREC"
    std::string networkName;
    std::string networkPlacement;
    std::string placement;  // as given to the show call; empty when none was
    double revenue = 0;     // US dollars for the impression
};

enum class AdErrorCode : int32_t {
    Unspecified = -1,
    NoFill = 204,
    NetworkError = -1000,
    NoNetwork = -1009,  // the device has no connection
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

struct CmpError {
    int32_t code = 0;
    std::string message;
};

// The consent-management service: asks an existing user again for consent.
class ConsentFlowSdk {
public:
    // `done` gets no error once the player has answered, or the reason the flow cannot be shown.
    using Completion = std::function<void(const std::optional<CmpError>&)>;
    virtual ~ConsentFlowSdk() = default;
    virtual void ShowCmpForExistingUser(Completion done) = 0;
};

class MediationSdk {
public:
    virtual ~MediationSdk() = default;

    // Start-up: the key, then initialisation; SdkInitialized tells when it has completed.
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void InitializeSdk() = 0;
    virtual Event<const SdkConfiguration&>& SdkInitialized() = 0;
    virtual const SdkConfiguration& Configuration() const = 0;

    virtual FullScreenAdEvents& Interstitial() = 0;
    virtual void LoadInterstitial(const std::string& adUnit) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnit) const = 0;
    virtual void ShowInterstitial(const std::string& adUnit, const std::string& placement = {},
                                  const std::string& customData = {}) = 0;

    virtual RewardedAdEvents& Rewarded() = 0;
    virtual void LoadRewardedAd(const std::string& adUnit) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnit) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnit, const std::string& placement = {},
                                const std::string& customData = {}) = 0;

    virtual AdViewEvents& Banner() = 0;
    virtual void CreateBanner(const std::string& adUnit, AdViewPosition position) = 0;
    virtual void ShowBanner(const std::string& adUnit) = 0;
    virtual void HideBanner(const std::string& adUnit) = 0;
    virtual void SetBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                         const std::string& value) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnit, Color color) = 0;

    // Medium rectangles (300 × 250).
    virtual AdViewEvents& MRec() = 0;
    virtual void CreateMRec(const std::string& adUnit, AdViewPosition position) = 0;
    virtual void ShowMRec(const std::string& adUnit) = 0;
    virtual void HideMRec(const std::string& adUnit) = 0;
    virtual void UpdateMRecPosition(const std::string& adUnit, AdViewPosition position) = 0;
    // The top-left corner in density-independent units from the screen's top-left corner.
    virtual void UpdateMRecPosition(const std::string& adUnit, float x, float y) = 0;

    // Utilities. Widths and heights in density-independent units.
    // The height of an adaptive banner for a width (-1: the screen's full width).
    virtual float GetAdaptiveBannerHeight(float width = -1) const = 0;
    virtual bool IsTablet() const = 0;
    // Pixels per density-independent unit.
    virtual float GetScreenDensity() const = 0;

    virtual void ShowMediationDebugger() = 0;
    virtual ConsentFlowSdk& Cmp() = 0;
};

}  // namespace engine::services
