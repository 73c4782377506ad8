/*
 * Simulates app-open ads locally: initialisation, loading and showing are scheduler callbacks
 * whose delays and outcomes come from the settings and a seeded draw. Initialize must finish
 * before Load accepts a request, and a successful Load hands over an ad that goes back to the
 * service when it is shown. Show presents it on the shared ad screen, and the ad's events return
 * through Notify at a later boundary. A separate notifier turns the engine's pause and resume
 * calls into state-change events.
 */
#include "engine/services/app_open.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/services/ad_screen.h"
#include "engine/services/build_settings.h"
#include "engine/services/connection.h"
#include "engine/services/event_store.h"
#include "engine/services/scheduler.h"

namespace engine::services {

std::string AdError::ToString() const { return "code " + std::to_string(code) + " (" + domain + "): " + message; }

std::string ResponseInfo::ToString() const {
    return "{ response id: " + responseId + ", network: " + networkName + " }";
}

LocalAppOpenAd::LocalAppOpenAd(AppOpenAdService& service, ResponseInfo response)
    : service_(&service), serviceAlive_(service.alive_), response_(std::move(response)) {}

// The alive check comes before the clock is read, because service_ is a raw pointer that dangles
// once the service is gone. The end is exclusive: an ad loaded at 100 with expireAfter 30 can show
// at 129.9 but not at 130.
bool LocalAppOpenAd::CanShowAd() const {
    return !shown_ && !destroyed_ && !serviceAlive_.expired() &&
           (expiresAt_ <= 0 || service_->ctx_.scheduler.Now() < expiresAt_);
}

void LocalAppOpenAd::Show() {
    if (serviceAlive_.expired()) return;
    // shared_from_this needs an ad already owned by a shared_ptr, which is how Load makes it.
    service_->Show(shared_from_this());
}

void LocalAppOpenAd::Destroy() { destroyed_ = true; }

AppOpenAdService::AppOpenAdService(ServiceContext& context) : ctx_(context) { ResetDraws(); }

// Starts the draws over from the settings' seed; the response counter runs on, so ids do not
// repeat after a reset.
void AppOpenAdService::ResetDraws() { draws_ = Draws(ctx_.settings.appOpen.seed); }

void AppOpenAdService::SetRaiseAdEventsOnMainThread(bool onMainThread) {
    if (!onMainThread)
        log::Warning("App-open ads: events are always raised on the main thread; the request for other threads is ignored");
}

void AppOpenAdService::Initialize(InitCallback done) {
    if (!ctx_.scheduler.RequireMainThread("app-open Initialize")) return;
    if (initialized_) {
        if (done) ctx_.scheduler.Soon([done] { done(InitializationStatus{}); });
        return;
    }
    // initialized_ turns true only when the latency has passed, so a Load made before then fails
    // with code 0.
    ctx_.scheduler.After(ctx_.settings.appOpen.initLatency, [this, done] {
        initialized_ = true;
        if (done) done(InitializationStatus{});
    });
}

void AppOpenAdService::Load(const std::string& adUnitId, const AdRequest&, LoadCallback done) {
    if (!ctx_.scheduler.RequireMainThread("app-open Load")) return;
    auto fail = [&](int32_t code, std::string message) {
        if (done) ctx_.scheduler.Soon([done, e = AdError{code, "local.ads", std::move(message)}] { done(nullptr, e); });
    };
    if (!initialized_) return fail(0, "The SDK is not initialised.");
    if (!IsAppOpenAdUnitId(adUnitId)) {
        log::Error("App-open ads: the ad unit id is not \"pub-\", 16 digits, \"/\" and 10 digits");
        return fail(1, "Invalid request: the ad unit id is not valid.");
    }
    ctx_.events.AddSecret(adUnitId, "app-open ad unit");
    const AppOpenSettings& s = ctx_.settings.appOpen;
    // The connection, fill and expiry settings are looked at when the latency ends, not when Load
    // was called. An offline load returns before the draw, so it uses up none of the sequence.
    ctx_.scheduler.After(s.loadLatency, [this, done] {
        const AppOpenSettings& now = ctx_.settings.appOpen;
        if (!ctx_.connection.Online()) {
            if (done) done(nullptr, AdError{2, "local.ads", "Network error: the device has no connection."});
            return;
        }
        std::string network;
        Fill fill = draws_.NextWaterfallFill(now, network);
        if (fill != Fill::Ok) {
            AdError e = fill == Fill::NoFill ? AdError{3, "local.ads", "No fill."}
                                             : AdError{2, "local.ads", "Network error: the ad server could not be reached."};
            if (done) done(nullptr, e);
            return;
        }
        auto ad = std::make_shared<LocalAppOpenAd>(*this, ResponseInfo{"local-" + std::to_string(++responses_), network});
        if (now.expireAfter > 0) ad->expiresAt_ = ctx_.scheduler.Now() + now.expireAfter;
        if (done) done(ad, std::nullopt);
    });
}

template <class F>
void AppOpenAdService::Notify(const std::shared_ptr<LocalAppOpenAd>& ad, F raise) {
    // The queued call holds the ad weakly, so a pending event does not keep it alive. The lock
    // then holds it while handlers run, even if one of them drops the last reference.
    std::weak_ptr<LocalAppOpenAd> weak = ad;
    ctx_.scheduler.Soon([weak, raise] {
        auto a = weak.lock();
        if (a && !a->destroyed_) raise(*a);
    });
}

void AppOpenAdService::Show(const std::shared_ptr<LocalAppOpenAd>& ad) {
    if (!ctx_.scheduler.RequireMainThread("app-open Show")) return;
    auto fail = [&](std::string message) {
        Notify(ad, [e = AdError{0, "local.ads", std::move(message)}](AppOpenAd& a) { a.fullScreenContentFailed.Raise(e); });
    };
    if (ad->destroyed_) return fail("The ad has been destroyed.");
    if (ad->shown_) return fail("The ad has been shown already.");
    // Destroyed and shown ads were turned away above and the service is running this call, so
    // expiry is the one reason left for CanShowAd to refuse.
    if (!ad->CanShowAd()) return fail("The ad has expired.");
    if (ctx_.screen.IsPresenting()) return fail("Another full-screen ad is showing.");
    const AppOpenSettings& s = ctx_.settings.appOpen;
    ad->shown_ = true;  // an ad is used up by a show, whether or not it appears
    if (draws_.NextFailure(s.displayFailure) == Failure::Yes) return fail("The ad could not be shown.");
    AdScreen::Presenter presenter;
    std::weak_ptr<LocalAppOpenAd> weak = ad;
    presenter.clicked = [this, weak] {
        if (auto a = weak.lock()) Notify(a, [](AppOpenAd& x) { x.clicked.Raise(); });
    };
    presenter.closed = [this, weak] {
        if (auto a = weak.lock()) Notify(a, [](AppOpenAd& x) { x.fullScreenContentClosed.Raise(); });
    };
    ctx_.screen.Present(FullScreenAdKind::AppOpen, ad->response_.networkName, s.closeAfter, s.duration,
                        std::move(presenter), {}, s.backgroundWhileShown);
    // The value is in millionths of the currency: revenue 0.0015 becomes 1500. Rounding keeps a
    // product that lands just under a whole number from losing one.
    AdValue value{static_cast<int64_t>(std::llround(s.revenue * 1e6)), s.currency, AdValue::Precision::Estimated};
    // One queued call raises all three, which fixes their order. Destruction is checked once,
    // before the first, so a handler that destroys the ad does not stop the other two.
    Notify(ad, [value](AppOpenAd& a) {
        a.fullScreenContentOpened.Raise();
        a.impressionRecorded.Raise();
        a.paid.Raise(value);
    });
}

const char* AppStateName(AppState state) { return state == AppState::Background ? "Background" : "Foreground"; }

// state_ changes at once while subscribers hear later. Each change queues its own value, so a
// pause and resume within one frame are still two notifications. The state starts as Foreground,
// so a first resume is silent.
void AppStateNotifier::Feed(bool paused) {
    if (!ctx_.scheduler.RequireMainThread("feeding the app state")) return;
    AppState next = paused ? AppState::Background : AppState::Foreground;
    if (next == state_) return;
    state_ = next;
    ctx_.scheduler.Soon([this, next] { changed_.Raise(next); });
}

}  // namespace engine::services
