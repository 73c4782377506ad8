/*
 * Plays the part of an ad mediation SDK on the device's screen: settings and seeded draws decide
 * whether an ad fills, fails to display or grants its reward, and the scheduler supplies the
 * delays. SetSdkKey must come before InitializeSdk, and loads or shows made before the start
 * completes are refused. Interstitials and rewarded ads live in fullScreen_ and go from none to
 * loading to ready, then back to none once shown. Banners and medium rectangles live in views_,
 * keep their ad while a new one loads and refresh on a timer. Outcomes reach the game as raised
 * events, and the screen reads the visible views back through VisibleViews.
 */
#include "engine/services/mediation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/services/build_settings.h"
#include "engine/services/connection.h"
#include "engine/services/event_store.h"
#include "engine/services/scheduler.h"
#include "engine/store/kv_store.h"

namespace engine::services {

namespace {

bool IsFullScreen(AdFormat format) { return format == AdFormat::Interstitial || format == AdFormat::Rewarded; }

// Called only for a load that was tried online and did not fill; a load made offline reports
// kNoNetwork instead. Every fill value other than NoFill reads as a network error here, so a new
// Fill value would too until it gets its own line.
ErrorInfo FillError(Fill fill) {
    if (fill == Fill::NoFill) return {AdErrorCode::NoFill, "No fill"};
    return {AdErrorCode::NetworkError, "The ad server could not be reached"};
}

const ErrorInfo kNoNetwork{AdErrorCode::NoNetwork, "No network connection"};

// These sizes are in density-independent units, not pixels; VisibleViews multiplies them by the
// screen density. GetAdaptiveBannerHeight also takes its shape (50 to 320) and its limits (50 and
// 90) from them.
constexpr float kBannerHeight = 50, kTabletBannerHeight = 90;
constexpr float kBannerWidth = 320, kTabletBannerWidth = 728;
constexpr float kMRecWidth = 300, kMRecHeight = 250;

}  // namespace

// Both refusals reach the caller through the completion, as a code and a message. A call from the
// wrong thread returns without running the completion at all.
void ConsentFlow::ShowCmpForExistingUser(Completion done) {
    Scheduler& scheduler = mediation_.ctx_.scheduler;
    if (!scheduler.RequireMainThread("ShowCmpForExistingUser")) return;
    // The error is posted rather than reported inside the call, so the caller's code has returned
    // before its completion runs. The posted step holds copies of the completion and the error,
    // because the lambda's references end with this call.
    auto fail = [&](int32_t code, std::string message) {
        if (done) scheduler.Soon([done, e = CmpError{code, std::move(message)}] { done(e); });
    };
    if (!mediation_.IsInitialized()) return fail(1, "The SDK is not initialised");
    // done_ holds a single completion, so a second request while the flow is showing would
    // overwrite the first one, which would then never be told of the answer.
    if (shown_) return fail(2, "The consent flow is already showing");
    Ask(std::move(done));
}

// Does no checks of its own: callers make sure that no flow is showing. The completion waits in
// done_ until Answer takes it out.
void ConsentFlow::Ask(Completion done) {
    shown_ = true;
    done_ = std::move(done);
}

// Restores the answer that Answer stored in an earlier run. Without a store or a kept value,
// consent_ is left as it was, which the start-up step treats as not answered yet.
void ConsentFlow::ReadKept() {
    KeyValueStore* prefs = mediation_.ctx_.prefs;
    std::optional<std::string> kept = prefs ? prefs->Get(kConsentKey) : std::nullopt;
    if (!kept) return;
    // Only the two exact texts that Answer writes are accepted. Taking anything else as a refusal
    // would record a choice that the player never made.
    if (*kept != "true" && *kept != "false") {
        log::Warning(std::string("Mediation: the consent answer kept on the device is neither true nor false; "
                                 "the player is asked again"));
        return;
    }
    consent_ = *kept == "true";
    log::Info(std::string("Mediation: the consent answer kept on the device holds: ") +
              (*consent_ ? "consent given" : "consent refused"));
}

// Ends the flow with the player's choice and returns true, or returns false and changes nothing
// when no flow is showing or the thread is wrong. The completion gets an empty error, meaning
// success, for a refusal as well as for consent.
bool ConsentFlow::Answer(ConsentChoice choice) {
    if (!mediation_.ctx_.scheduler.RequireMainThread("answering the consent flow") || !shown_) return false;
    shown_ = false;
    // Must be read before the next line overwrites consent_; it only chooses the wording of the
    // log line.
    bool had = consent_.has_value();
    consent_ = choice == ConsentChoice::Accept;
    // Kept on the device at once, as the SDK commits its own settings: not at the game's next save.
    if (KeyValueStore* prefs = mediation_.ctx_.prefs) {
        prefs->Set(kConsentKey, *consent_ ? "true" : "false");
        prefs->Save();
    }
    log::Info(std::string(had ? "Mediation: the player changed the consent answer: " : "Mediation: the player answered: ") +
              (*consent_ ? "consent given" : "consent refused"));
    // Posted, so the game's code runs after this answer is fully recorded, and it may then open
    // the flow again without its new completion being cleared by the line below.
    if (auto done = std::move(done_)) mediation_.ctx_.scheduler.Soon([done] { done(std::nullopt); });
    // Moving out of done_ does not promise to leave it empty, so it is cleared explicitly.
    done_ = nullptr;
    return true;
}

MediationService::MediationService(ServiceContext& context) : ctx_(context), cmp_(*this) {
    ResetDraws();
    ctx_.screen.SetViewSource(this);
}

// The screen holds a pointer to this object as its view source; clearing it keeps the screen from
// asking a destroyed service for its views.
MediationService::~MediationService() { ctx_.screen.SetViewSource(nullptr); }

// Starts the four random streams again from their seeds. With one stream per format, loading
// banners does not shift the results of interstitials. Within a format the stream is shared:
// rewarded loads, display failures and grants all draw from rewardedDraws_, so adding or
// reordering a draw changes the outcomes after it.
void MediationService::ResetDraws() {
    const MediationSettings& s = ctx_.settings.mediation;
    interstitialDraws_ = Draws(s.interstitial.seed);
    rewardedDraws_ = Draws(s.rewarded.seed);
    bannerDraws_ = Draws(s.banner.seed);
    mrecDraws_ = Draws(s.mrec.seed);
}

// ---- start-up ---------------------------------------------------------------------------------

void MediationService::SetSdkKey(const std::string& key) {
    if (!ctx_.scheduler.RequireMainThread("SetSdkKey")) return;
    sdkKey_ = key;
    // Registered before the key's form is checked, so even a key that InitializeSdk refuses is
    // kept out of the events database.
    ctx_.events.AddSecret(key, "mediation SDK key");
}

// Calls made while a start is running or after it has completed are ignored. A missing or
// malformed key leaves both flags false, so the game can set another key and call again.
void MediationService::InitializeSdk() {
    if (!ctx_.scheduler.RequireMainThread("InitializeSdk") || initializing_ || initialized_) return;
    if (sdkKey_.empty()) {
        log::Error("Mediation: no SDK key is set; the SDK does not start");
        return;
    }
    if (!IsMediationSdkKey(sdkKey_)) {
        log::Error("Mediation: the SDK key is not 86 letters, digits, '-' or '_'; the SDK does not start");
        return;
    }
    initializing_ = true;
    // Read before the delay, so that the delayed step already knows an earlier answer and does not
    // ask the player twice.
    cmp_.ReadKept();
    ctx_.scheduler.After(ctx_.settings.mediation.initLatency, [this] {
        const MediationSettings& s = ctx_.settings.mediation;
        auto complete = [this] {
            // The settings are read again here because this may run long after the delay, when the
            // player finally answers the consent flow.
            const MediationSettings& now = ctx_.settings.mediation;
            initializing_ = false;
            // Set before the event is raised, so a handler can load ads or create banners straight
            // away instead of being told that the SDK is not initialised.
            initialized_ = true;
            configuration_ = {true, now.countryCode, now.consentGeography};
            sdkInitialized_.Raise(configuration_);
        };
        // A player in the consent region who has not answered yet is asked first.
        if (s.consentFlowAtStart && s.consentGeography == ConsentGeography::Gdpr && !cmp_.HasUserConsent()) {
            log::Info("Mediation: the consent flow asks the player before the SDK completes its start");
            // While the player is being asked, initializing_ stays true and initialized_ false: a
            // second InitializeSdk does nothing and loads are still refused. The start completes
            // whichever answer is given.
            cmp_.Ask([complete](const std::optional<CmpError>&) { complete(); });
            return;
        }
        complete();
    });
}

// ---- shared checks ----------------------------------------------------------------------------

bool MediationService::Ready(const char* call) const {
    if (!ctx_.scheduler.RequireMainThread(call)) return false;
    if (initialized_) return true;
    log::Warning(std::string("Mediation: ") + call + " before the SDK was initialised; it is ignored");
    return false;
}

// Besides checking the id's form, this ties an ad unit to the format it was first used with: an id
// created as a banner is then refused by LoadInterstitial, because views_ already holds it with
// another format. Callers add to the maps only after this returns true, so a refused id leaves no
// entry.
bool MediationService::CheckUnit(const std::string& adUnit, AdFormat format, const char* call) {
    if (!IsAdUnitId(adUnit)) {
        // The message leaves out the id itself, since it has not been registered as a secret at
        // this point.
        log::Error(std::string("Mediation: ") + call + ": the ad unit id is not 16 lowercase hexadecimal digits");
        return false;
    }
    ctx_.events.AddSecret(adUnit, std::string(AdFormatWords(format)) + " ad unit");
    if (auto it = fullScreen_.find(adUnit); it != fullScreen_.end() && it->second.format != format) {
        log::Error(std::string("Mediation: ") + call + ": the ad unit is a " + AdFormatWords(it->second.format) + " unit");
        return false;
    }
    if (auto it = views_.find(adUnit); it != views_.end() && it->second.format != format) {
        log::Error(std::string("Mediation: ") + call + ": the ad unit is a " + AdFormatWords(it->second.format) + " unit");
        return false;
    }
    return true;
}

// Any format but Rewarded gets the interstitial settings, so callers must pass full-screen formats
// only; LoadSettings checks that before it comes here.
const FullScreenAdSettings& MediationService::FullScreenSettings(AdFormat format) const {
    const MediationSettings& s = ctx_.settings.mediation;
    if (format == AdFormat::Rewarded) return s.rewarded;
    return s.interstitial;
}

const AdViewSettings& MediationService::ViewSettings(AdFormat format) const {
    const MediationSettings& s = ctx_.settings.mediation;
    return format == AdFormat::MRec ? s.mrec : s.banner;
}

// Returns a reference so that a draw advances the member's own stream; drawing from a copy would
// give the same result again and again.
Draws& MediationService::DrawsOf(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return interstitialDraws_;
        case AdFormat::Rewarded: return rewardedDraws_;
        case AdFormat::Banner: return bannerDraws_;
        case AdFormat::MRec: return mrecDraws_;
    }
    return interstitialDraws_;
}

// Refers to a member, so steps posted to the scheduler can hold the reference after the call that
// looked it up has returned.
FullScreenAdEvents& MediationService::EventsOf(AdFormat format) {
    if (format == AdFormat::Rewarded) return rewarded_;
    return interstitial_;
}

AdViewEvents& MediationService::ViewEventsOf(AdFormat format) {
    return format == AdFormat::MRec ? mrecEvents_ : bannerEvents_;
}

const AdLoadSettings& MediationService::LoadSettings(AdFormat format) const {
    // The two branches have different types, so both are cast to the base that they share; the
    // conditional operator would not find it by itself.
    return IsFullScreen(format) ? static_cast<const AdLoadSettings&>(FullScreenSettings(format))
                                : static_cast<const AdLoadSettings&>(ViewSettings(format));
}

// Builds a snapshot: the revenue is the setting's value at this moment, and a later change of the
// settings does not alter an info that a posted event already carries.
AdInfo MediationService::InfoFor(const std::string& adUnit, AdFormat format, const std::string& placement,
                                 const std::string& network) const {
    return {adUnit, AdFormatLabel(format), network, "", placement, LoadSettings(format).revenue};
}

// Advances the format's stream. The load steps call it only with a connection, so a load made
// offline uses up no draw and the sequence continues unchanged once the connection is back.
Fill MediationService::DrawWaterfall(AdFormat format, std::string& filledBy) {
    return DrawsOf(format).NextWaterfallFill(LoadSettings(format), filledBy);
}

// ---- interstitials and rewarded ads -----------------------------------------------------------

void MediationService::LoadInterstitial(const std::string& adUnit) { Load(adUnit, AdFormat::Interstitial); }
void MediationService::LoadRewardedAd(const std::string& adUnit) { Load(adUnit, AdFormat::Rewarded); }
bool MediationService::IsInterstitialReady(const std::string& adUnit) const {
    return IsReady(adUnit, AdFormat::Interstitial);
}
bool MediationService::IsRewardedAdReady(const std::string& adUnit) const { return IsReady(adUnit, AdFormat::Rewarded); }

// The third argument is accepted and ignored, here and in ShowRewardedAd.
void MediationService::ShowInterstitial(const std::string& adUnit, const std::string& placement, const std::string&) {
    Show(adUnit, AdFormat::Interstitial, placement);
}
void MediationService::ShowRewardedAd(const std::string& adUnit, const std::string& placement, const std::string&) {
    Show(adUnit, AdFormat::Rewarded, placement);
}

// An ad that has expired or been shown is back at LoadState::None, so it reads as not ready
// without further checks. An unknown unit, or one of the other format, gives false and no log
// line.
bool MediationService::IsReady(const std::string& adUnit, AdFormat format) const {
    auto it = fullScreen_.find(adUnit);
    return initialized_ && it != fullScreen_.end() && it->second.format == format && it->second.load == LoadState::Ready;
}

// Starts one load and lets LoadDone finish it after the configured latency. Refusals are raised as
// loadFailed in a posted step, so a handler never runs inside the game's own call.
void MediationService::Load(const std::string& adUnit, AdFormat format) {
    const char* call = format == AdFormat::Rewarded ? "LoadRewardedAd" : "LoadInterstitial";
    if (!ctx_.scheduler.RequireMainThread(call)) return;
    FullScreenAdEvents& events = EventsOf(format);
    auto fail = [&](AdErrorCode code, const char* message) {
        ctx_.scheduler.Soon([&events, adUnit, e = ErrorInfo{code, message}] { events.loadFailed.Raise(adUnit, e); });
    };
    if (!initialized_) return fail(AdErrorCode::NotInitialized, "The SDK is not initialised");
    if (!CheckUnit(adUnit, format, call)) return fail(AdErrorCode::InvalidAdUnit, "The ad unit id is not valid");
    FullScreenUnit& unit = fullScreen_[adUnit];
    unit.format = format;
    // A repeated call is dropped without an event; the load already running, or the ad already
    // waiting, stands for it.
    if (unit.load != LoadState::None) return;  // one ad at a time: loading, or ready to show
    unit.load = LoadState::Loading;
    ++unit.loads;
    // Tells this load's timers apart from later ones. If load 1 is shown and load 2 then fills,
    // the expiry timer of load 1 still fires, but it finds token 2 in the unit and leaves the new
    // ad alone.
    uint64_t token = ++unit.loadToken;
    ctx_.scheduler.After(FullScreenSettings(format).loadLatency, [this, adUnit, token] { LoadDone(adUnit, token); });
}

void MediationService::LoadDone(const std::string& adUnit, uint64_t token) {
    auto it = fullScreen_.find(adUnit);
    // The unit is looked up again because time has passed since the load began; a result for an
    // older load is dropped.
    if (it == fullScreen_.end() || it->second.loadToken != token || it->second.load != LoadState::Loading) return;
    FullScreenUnit& unit = it->second;
    FullScreenAdEvents& events = EventsOf(unit.format);
    bool online = ctx_.connection.Online();
    Fill fill = online ? DrawWaterfall(unit.format, unit.network) : Fill::Error;
    if (fill == Fill::Ok) {
        // The state is set before loaded is raised, so the handler can show the ad at once. The
        // failure branch likewise goes back to None first, so that a handler can start another
        // load from loadFailed.
        unit.load = LoadState::Ready;
        ++unit.fills;
        // An ad that waits too long is no longer ready; the SDK says nothing of it.
        if (double expire = FullScreenSettings(unit.format).expireAfter; expire > 0)
            ctx_.scheduler.After(expire, [this, adUnit, token] {
                // Only an ad still waiting from this same load expires. One that was shown has
                // left Ready already, and a newer load carries another token.
                auto found = fullScreen_.find(adUnit);
                if (found != fullScreen_.end() && found->second.loadToken == token &&
                    found->second.load == LoadState::Ready)
                    found->second.load = LoadState::None;
            });
        events.loaded.Raise(adUnit, InfoFor(adUnit, unit.format, "", unit.network));
    } else {
        unit.load = LoadState::None;
        ++unit.failures;
        events.loadFailed.Raise(adUnit, online ? FillError(fill) : kNoNetwork);
    }
}

// Checks, then uses up the ready ad, presents it on the screen and posts its events. Refusals
// arrive as displayFailed in a posted step.
void MediationService::Show(const std::string& adUnit, AdFormat format, const std::string& placement) {
    const char* call = format == AdFormat::Rewarded ? "ShowRewardedAd" : "ShowInterstitial";
    if (!ctx_.scheduler.RequireMainThread(call)) return;
    FullScreenAdEvents& events = EventsOf(format);
    auto held = fullScreen_.find(adUnit);
    // Built before the checks so that a refusal can carry it too; a unit that was never loaded has
    // an empty network.
    AdInfo info = InfoFor(adUnit, format, placement, held != fullScreen_.end() ? held->second.network : "");
    auto fail = [&](AdErrorCode code, const char* message) {
        ctx_.scheduler.Soon(
            [&events, adUnit, info, e = ErrorInfo{code, message}] { events.displayFailed.Raise(adUnit, e, info); });
    };
    if (!initialized_) return fail(AdErrorCode::NotInitialized, "The SDK is not initialised");
    if (!CheckUnit(adUnit, format, call)) return fail(AdErrorCode::InvalidAdUnit, "The ad unit id is not valid");
    auto it = fullScreen_.find(adUnit);
    if (it == fullScreen_.end() || it->second.load != LoadState::Ready)
        return fail(AdErrorCode::AdNotReady, "No ad is ready to show");
    // Checked before the ad is used up, so an ad refused because another one is showing stays
    // ready and can be shown later.
    if (ctx_.screen.IsPresenting())
        return fail(AdErrorCode::FullScreenAdAlreadyShowing, "Another full-screen ad is showing");
    FullScreenUnit& unit = it->second;
    const FullScreenAdSettings& s = FullScreenSettings(format);
    unit.load = LoadState::None;  // the ad is used up either way
    // Drawn only after the checks above have passed, so calls that are refused do not move the
    // format's stream.
    if (DrawsOf(format).NextFailure(s.displayFailure) == Failure::Yes) {
        ++unit.failures;
        return fail(AdErrorCode::DisplayFailed, "The ad could not be displayed");
    }
    ++unit.impressions;
    AdScreen::Presenter presenter;
    presenter.clicked = [this, &events, adUnit, info] {
        ctx_.scheduler.Soon([&events, adUnit, info] { events.clicked.Raise(adUnit, info); });
    };
    // The unit's state is settled as soon as the ad closes, while the events follow in a posted
    // step. The flag is taken and reset together, so a late reward is not carried over to the
    // unit's next ad.
    presenter.closed = [this, &events, adUnit, info] {
        bool rewardNow = false;
        if (auto found = fullScreen_.find(adUnit); found != fullScreen_.end()) {
            found->second.presentation = 0;
            rewardNow = std::exchange(found->second.rewardAfterHidden, false);
        }
        ctx_.scheduler.Soon([this, &events, adUnit, info, rewardNow] {
            // A late reward comes after hidden, in the same step, so a game that looks for its
            // reward inside the hidden handler does not have it yet.
            events.hidden.Raise(adUnit, info);
            if (rewardNow) RaiseReward(adUnit, info);
        });
    };
    FullScreenAdKind kind = format == AdFormat::Rewarded ? FullScreenAdKind::Rewarded : FullScreenAdKind::Interstitial;
    // Stays empty unless a named placement matches; if the list names a placement twice, the later
    // entry wins, as the loop runs to its end. This text goes to the screen only, and the reward
    // event does not use it.
    std::string reward;
    if (format == AdFormat::Rewarded)
        for (const auto& [where, what] : ctx_.settings.mediation.rewarded.placementRewards)
            if (!placement.empty() && where == placement) reward = what;
    double earlyClose = format == AdFormat::Rewarded ? ctx_.settings.mediation.rewarded.earlyCloseAfter : 0;
    uint64_t id = ctx_.screen.Present(kind, unit.network, s.closeAfter, s.duration, std::move(presenter),
                                      std::move(reward), s.backgroundWhileShown, earlyClose);
    // Kept so that DebuggerEntries can ask the screen whether this ad is still showing; closing
    // sets it back to 0, which means no presentation.
    unit.presentation = id;
    // One step raises both events, so displayed comes before revenuePaid with no other posted step
    // between them.
    ctx_.scheduler.Soon([&events, adUnit, info] {
        events.displayed.Raise(adUnit, info);
        events.revenuePaid.Raise(adUnit, info);
    });
    if (format == AdFormat::Rewarded)
        ctx_.scheduler.After(s.closeAfter, [this, adUnit, id, info] { GrantReward(adUnit, id, info); });
}

// Runs once the closeAfter delay has passed. An ad closed before that gives no reward and uses no
// draw; otherwise the draw decides between no reward, one now, one after the ad is hidden, or two.
void MediationService::GrantReward(const std::string& adUnit, uint64_t presentation, AdInfo info) {
    if (!ctx_.screen.IsShowing(presentation)) return;  // closed before the countdown ended
    switch (rewardedDraws_.NextGrant(ctx_.settings.mediation.rewarded.rewardGranted)) {
        case Grant::Withheld: return;
        case Grant::Late: fullScreen_[adUnit].rewardAfterHidden = true; return;
        // Raises one reward here and falls through to raise the second, so the handler is called
        // twice in a row with the same reward.
        case Grant::Twice: RaiseReward(adUnit, info); [[fallthrough]];
        case Grant::Granted: RaiseReward(adUnit, info); return;
    }
}

// Label and amount come from the rewarded settings whatever the placement was; the placement is
// passed along only in the info.
void MediationService::RaiseReward(const std::string& adUnit, const AdInfo& info) {
    const RewardedAdSettings& s = ctx_.settings.mediation.rewarded;
    rewarded_.receivedReward.Raise(adUnit, Reward{s.rewardLabel, s.rewardAmount}, info);
}

// ---- banners and medium rectangles ------------------------------------------------------------

void MediationService::CreateBanner(const std::string& adUnit, AdViewPosition position) {
    CreateView(adUnit, AdFormat::Banner, position);
}
void MediationService::CreateMRec(const std::string& adUnit, AdViewPosition position) {
    CreateView(adUnit, AdFormat::MRec, position);
}
void MediationService::ShowBanner(const std::string& adUnit) { SetViewVisible(adUnit, AdFormat::Banner, true); }
void MediationService::HideBanner(const std::string& adUnit) { SetViewVisible(adUnit, AdFormat::Banner, false); }
void MediationService::ShowMRec(const std::string& adUnit) { SetViewVisible(adUnit, AdFormat::MRec, true); }
void MediationService::HideMRec(const std::string& adUnit) { SetViewVisible(adUnit, AdFormat::MRec, false); }

void MediationService::SetBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                               const std::string& value) {
    SetExtra(adUnit, AdFormat::Banner, key, value);
}
void MediationService::SetMRecExtraParameter(const std::string& adUnit, const std::string& key,
                                             const std::string& value) {
    SetExtra(adUnit, AdFormat::MRec, key, value);
}

void MediationService::SetBannerBackgroundColor(const std::string& adUnit, Color color) {
    if (ViewUnit* v = FindView(adUnit, AdFormat::Banner, "SetBannerBackgroundColor")) v->background = color;
}

void MediationService::UpdateMRecPosition(const std::string& adUnit, AdViewPosition position) {
    if (ViewUnit* v = FindView(adUnit, AdFormat::MRec, "UpdateMRecPosition")) {
        v->position = position;
        // VisibleViews prefers positionDp whenever it is set, so without this reset the new named
        // position would have no effect.
        v->positionDp.reset();
    }
}

// Moves the view to a free position, with x and y from the top left in density-independent units:
// at density 3, x = 10 is drawn 30 pixels from the left. It overrides the named position until the
// other overload clears it.
void MediationService::UpdateMRecPosition(const std::string& adUnit, float x, float y) {
    if (ViewUnit* v = FindView(adUnit, AdFormat::MRec, "UpdateMRecPosition")) v->positionDp = Vec2{x, y};
}

// Looks a view up without creating it, and has logged the reason when the unit is bad or no view
// exists. A null result means that the caller should simply return.
MediationService::ViewUnit* MediationService::FindView(const std::string& adUnit, AdFormat format, const char* call) {
    if (!Ready(call) || !CheckUnit(adUnit, format, call)) return nullptr;
    auto it = views_.find(adUnit);
    if (it == views_.end()) {
        log::Error(std::string("Mediation: ") + call + ": no " + AdFormatWords(format) + " was created for the ad unit");
        return nullptr;
    }
    return &it->second;
}

void MediationService::CreateView(const std::string& adUnit, AdFormat format, AdViewPosition position) {
    const char* call = format == AdFormat::MRec ? "CreateMRec" : "CreateBanner";
    if (!Ready(call) || !CheckUnit(adUnit, format, call)) return;
    if (views_.count(adUnit)) {
        log::Warning(std::string("Mediation: ") + call + ": the " + AdFormatWords(format) + " exists already");
        return;
    }
    ViewUnit& v = views_[adUnit];
    v.format = format;
    v.position = position;
    // Loading begins on creation, not on the first show, so an ad may already be in the view when
    // the game shows it.
    LoadView(adUnit);
}

// Hiding only clears the flag: a load under way continues and its ad stays in the view. Showing
// makes up for what was put off while hidden, which is a refresh that came due and the impression
// of an ad not yet paid.
void MediationService::SetViewVisible(const std::string& adUnit, AdFormat format, bool visible) {
    const char* call = format == AdFormat::MRec ? (visible ? "ShowMRec" : "HideMRec")
                                                : (visible ? "ShowBanner" : "HideBanner");
    ViewUnit* v = FindView(adUnit, format, call);
    if (!v || v->visible == visible) return;
    v->visible = visible;
    if (!visible) return;
    if (v->refreshDue) {
        v->refreshDue = false;
        LoadView(adUnit);
    }
    // This concerns the ad already in the view, even when a load has just been started above,
    // because the old ad stays until the new one fills.
    if (v->filled && !v->impressionPaid) PayImpression(adUnit, *v);
}

void MediationService::SetExtra(const std::string& adUnit, AdFormat format, const std::string& key,
                                const std::string& value) {
    ViewUnit* v = FindView(adUnit, format, format == AdFormat::MRec ? "SetMRecExtraParameter" : "SetBannerExtraParameter");
    if (!v) return;
    // A key is kept once, with its latest value. ViewSizeDp depends on this: a second entry for
    // the same key could leave an outdated "true" in effect.
    for (auto& [k, old] : v->extras)
        if (k == key) {
            old = value;
            return;
        }
    v->extras.emplace_back(key, value);
}

// Expects the view to exist, since the lookup would otherwise create an empty one. A call during a
// running load does nothing; that load schedules the next refresh when it ends.
void MediationService::LoadView(const std::string& adUnit) {
    ViewUnit& v = views_[adUnit];
    if (v.loading) return;
    v.loading = true;
    ++v.loads;
    uint64_t token = ++v.loadToken;
    ctx_.scheduler.After(ViewSettings(v.format).loadLatency, [this, adUnit, token] { ViewLoadDone(adUnit, token); });
}

void MediationService::ViewLoadDone(const std::string& adUnit, uint64_t token) {
    auto it = views_.find(adUnit);
    if (it == views_.end() || it->second.loadToken != token) return;
    ViewUnit& v = it->second;
    v.loading = false;
    AdViewEvents& events = ViewEventsOf(v.format);
    // A local name, copied to the view only on a fill: after a failed load the view still shows
    // the previous ad and must keep reporting that ad's network.
    std::string network;
    bool online = ctx_.connection.Online();
    Fill fill = online ? DrawWaterfall(v.format, network) : Fill::Error;
    if (fill == Fill::Ok) {
        v.network = network;
        ++v.fills;
        v.filled = true;
        v.impressionPaid = false;
        events.loaded.Raise(adUnit, InfoFor(adUnit, v.format, "", v.network));
        if (v.visible) PayImpression(adUnit, v);
    } else {
        ++v.failures;
        events.loadFailed.Raise(adUnit, online ? FillError(fill) : kNoNetwork);
    }
    // Done after a failure as well, so a view that got no ad tries again. The interval counts from
    // the end of a load: with a refresh of 10 and a latency of 1, loads of a visible view end 11
    // apart.
    ScheduleRefresh(adUnit, token);
}

// A refresh of zero or less turns refreshing off. A hidden view does not load when its timer
// fires: it is marked as due and the chain of timers pauses until SetViewVisible starts the load.
void MediationService::ScheduleRefresh(const std::string& adUnit, uint64_t token) {
    double every = ViewSettings(views_[adUnit].format).refresh;
    if (every <= 0) return;
    ctx_.scheduler.After(every, [this, adUnit, token] {
        auto it = views_.find(adUnit);
        if (it == views_.end() || it->second.loadToken != token) return;
        if (it->second.visible) LoadView(adUnit);
        else it->second.refreshDue = true;  // loads when it is shown again
    });
}

void MediationService::PayImpression(const std::string& adUnit, ViewUnit& view) {
    // Without a connection the impression is not counted: the ad in the view pays once it shows
    // with one (the next time it is shown, or its next load).
    if (!ctx_.connection.Online()) return;
    view.impressionPaid = true;
    ++view.impressions;
    AdViewEvents& events = ViewEventsOf(view.format);
    // The info is built now and not when the step runs, so the event names the network of this ad
    // even if another one has filled the view by then.
    ctx_.scheduler.Soon([&events, adUnit, info = InfoFor(adUnit, view.format, "", view.network)] { events.revenuePaid.Raise(adUnit, info); });
}

Vec2 MediationService::ViewSizeDp(const ViewUnit& view) const {
    if (view.format == AdFormat::MRec) return {kMRecWidth, kMRecHeight};
    for (const auto& [k, value] : view.extras)
        if (k == "adaptive_banner" && value == "true") {
            float width = static_cast<float>(ctx_.device.ScreenWidth()) / GetScreenDensity();
            return {width, GetAdaptiveBannerHeight(-1)};
        }
    return IsTablet() ? Vec2{kTabletBannerWidth, kTabletBannerHeight} : Vec2{kBannerWidth, kBannerHeight};
}

// Fills the caller's vector in place: entries from the last call are overwritten, new ones are
// added only when it is too short, and the final resize drops what is left over. A field added to
// AdViewOnScreen must therefore be set for every entry here, or it keeps the value of whichever
// view held that slot before.
void MediationService::VisibleViews(std::vector<AdViewOnScreen>& out) const {
    size_t n = 0;
    float density = GetScreenDensity();
    auto screenW = static_cast<float>(ctx_.device.ScreenWidth());
    auto screenH = static_cast<float>(ctx_.device.ScreenHeight());
    // Banners first: a medium rectangle is drawn over a banner.
    for (AdFormat format : {AdFormat::Banner, AdFormat::MRec}) {
        for (const auto& [unit, v] : views_) {
            if (v.format != format || !v.visible) continue;
            Vec2 size = ViewSizeDp(v) * density;
            float left = 0, top = 0;
            if (v.positionDp) {
                left = v.positionDp->x * density;
                top = v.positionDp->y * density;
            } else {
                int column = 0, row = 0;  // 0, 1, 2: left / top, centre, right / bottom
                switch (v.position) {
                    case AdViewPosition::TopLeft: column = 0, row = 0; break;
                    case AdViewPosition::TopCenter: column = 1, row = 0; break;
                    case AdViewPosition::TopRight: column = 2, row = 0; break;
                    case AdViewPosition::CenterLeft: column = 0, row = 1; break;
                    case AdViewPosition::Centered: column = 1, row = 1; break;
                    case AdViewPosition::CenterRight: column = 2, row = 1; break;
                    case AdViewPosition::BottomLeft: column = 0, row = 2; break;
                    case AdViewPosition::BottomCenter: column = 1, row = 2; break;
                    case AdViewPosition::BottomRight: column = 2, row = 2; break;
                }
                // Shares out the free width by halves: a banner 960 pixels wide on a screen of
                // 1080 leaves 120, so the three columns start at 0, 60 and 120. The rows work the
                // same way with the height.
                left = (screenW - size.x) * static_cast<float>(column) / 2;
                top = (screenH - size.y) * static_cast<float>(row) / 2;
            }
            if (n == out.size()) out.emplace_back();
            AdViewOnScreen& s = out[n++];
            s.format = v.format;
            s.creative = Rect2::FromTopLeft(left, top, size.x, size.y, screenH);
            s.frame = s.creative;
            // A banner at the top or the bottom centre spans the screen, in its background colour.
            bool strip = v.format == AdFormat::Banner && !v.positionDp &&
                         (v.position == AdViewPosition::TopCenter || v.position == AdViewPosition::BottomCenter);
            if (strip) s.frame = Rect2::FromTopLeft(0, top, screenW, size.y, screenH);
            s.background = v.background;
            // A visible view without an ad is listed too, so whoever draws the list must look at
            // this flag.
            s.filled = v.filled;
            s.network = v.network;
        }
    }
    out.resize(n);
}

// Clicks one view at most: the first in the map's order that is visible and holds an ad. Returns
// false when there is none, and no event is raised.
bool MediationService::ClickView(AdFormat format) {
    for (auto& [unit, v] : views_) {
        if (v.format != format || !v.visible || !v.filled) continue;
        AdViewEvents& events = ViewEventsOf(format);
        ctx_.scheduler.Soon([this, &events, adUnit = unit, info = InfoFor(unit, format, "", v.network)] {
            events.clicked.Raise(adUnit, info);
            events.expanded.Raise(adUnit, info);
            // The landing page closes again at the next boundary.
            ctx_.scheduler.Soon([&events, adUnit, info] { events.collapsed.Raise(adUnit, info); });
        });
        return true;
    }
    return false;
}

// ---- utilities and the debugger ---------------------------------------------------------------

float MediationService::GetScreenDensity() const {
    // 160 dpi counts as density 1, so 480 dpi gives 3. An unknown dpi (zero or less) also gives 1,
    // which keeps the result above zero for the methods that divide by it.
    float dpi = ctx_.device.ScreenDpi();
    return dpi > 0 ? dpi / 160.0f : 1.0f;
}

bool MediationService::IsTablet() const {
    // The shorter side is used so that turning the device does not change the answer. 1200 by 1920
    // pixels at 320 dpi gives 600, just a tablet; 1080 by 1920 at 480 dpi gives 360, a phone.
    float smallest = static_cast<float>(std::min(ctx_.device.ScreenWidth(), ctx_.device.ScreenHeight()));
    return smallest / GetScreenDensity() >= 600;
}

float MediationService::GetAdaptiveBannerHeight(float width) const {
    // A negative width stands for the whole screen. The height is then held between 50 and 90: a
    // width of 200 gives 31 and is raised to 50, while 800 gives 125 and is lowered to 90.
    if (width < 0) width = static_cast<float>(ctx_.device.ScreenWidth()) / GetScreenDensity();
    // The standard banner's shape, scaled with the width, within the phone and tablet heights.
    return std::clamp(std::round(width * kBannerHeight / kBannerWidth), kBannerHeight, kTabletBannerHeight);
}

void MediationService::ShowMediationDebugger() {
    if (Ready("ShowMediationDebugger")) debuggerShown_ = true;
}

// Lists the units grouped by format, full-screen ones first. The entries carry the format, state
// and counts but not the ad unit ids.
std::vector<DebuggerEntry> MediationService::DebuggerEntries() const {
    std::vector<DebuggerEntry> out;
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
        for (const auto& [unit, u] : fullScreen_) {
            if (u.format != format) continue;
            // Showing is tested first because the load state says nothing of it: a shown ad is
            // already back at None, and the game may be loading the next one behind it.
            const char* state = u.presentation && ctx_.screen.IsShowing(u.presentation) ? "showing"
                                : u.load == LoadState::Loading                          ? "loading"
                                : u.load == LoadState::Ready                            ? "ready"
                                                                                        : "not loaded";
            out.push_back({format, state, u.loads, u.fills, u.failures, u.impressions});
        }
    }
    for (AdFormat format : {AdFormat::Banner, AdFormat::MRec}) {
        for (const auto& [unit, v] : views_) {
            if (v.format != format) continue;
            // Loading takes precedence, so a view that is refreshing reads "loading" even while
            // its previous ad is still in place.
            std::string state = v.loading ? "loading" : v.filled ? "ready" : "not loaded";
            state += v.visible ? ", shown" : ", hidden";
            out.push_back({format, state, v.loads, v.fills, v.failures, v.impressions});
        }
    }
    return out;
}

}  // namespace engine::services
