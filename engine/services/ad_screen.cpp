/*
 * Holds the one full-screen ad and forwards questions and clicks about banners and medium
 * rectangles to the view source. Present fills the slot; Close or Advance empties it through
 * CloseShown, which then runs the callbacks. No counter runs: the time on screen is worked out
 * from the scheduler's clock when asked.
 */
#include "engine/services/ad_screen.h"

#include "engine/core/guard.h"
#include "engine/services/scheduler.h"

namespace engine::services {

const char* AdFormatLabel(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "INTER";
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::Banner: return "BANNER";
        case AdFormat::MRec: return "MREC";
    }
    return "INTER";
}

const char* AdFormatWords(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::Banner: return "banner";
        case AdFormat::MRec: return "medium rectangle";
    }
    return "ad";
}

// Returns a copy with shownFor filled in; the stored ad keeps 0. Shown at 10 with closeAfter 5, at
// 13 it reads shownFor 3 and Countdown 2.
std::optional<FullScreenAd> AdScreen::FullScreen() const {
    if (!shown_) return std::nullopt;
    FullScreenAd ad = shown_->ad;
    ad.shownFor = scheduler_.Now() - shown_->shownAt;
    return ad;
}

const std::vector<AdViewOnScreen>& AdScreen::Views() const {
    if (views_)
        views_->VisibleViews(viewsNow_);
    else
        viewsNow_.clear();
    return viewsNow_;
}

bool AdScreen::Close() {
    if (!scheduler_.RequireMainThread("closing an ad")) return false;
    auto ad = FullScreen();
    if (!ad || !ad->CloseButtonShown()) return false;
    CloseShown();
    return true;
}

bool AdScreen::Click() {
    if (!scheduler_.RequireMainThread("clicking an ad")) return false;
    if (shown_) {
        // Copied because the callback may close the ad, which would destroy the function while it
        // runs.
        auto clicked = shown_->presenter.clicked;
        if (clicked) Guard("ad click", clicked);
        return true;
    }
    return ClickView(AdFormat::MRec) || ClickView(AdFormat::Banner);
}

bool AdScreen::ClickView(AdFormat format) {
    if (!scheduler_.RequireMainThread("clicking an ad")) return false;
    if (shown_) return false;  // the full-screen ad covers the views
    return views_ && views_->ClickView(format);
}

uint64_t AdScreen::Present(FullScreenAdKind kind, std::string network, double closeAfter, double duration,
                           Presenter p, std::string reward, bool backgroundsApp, double earlyCloseAfter) {
    // Ids start at 1, which leaves 0 free to mean refused.
    if (shown_) return 0;
    uint64_t id = nextId_++;
    shown_ = Shown{id,
                   FullScreenAd{kind, std::move(network), 0, closeAfter, duration, std::move(reward), backgroundsApp,
                                earlyCloseAfter},
                   scheduler_.Now(), std::move(p)};
    return id;
}

void AdScreen::Advance() {
    if (shown_ && scheduler_.Now() - shown_->shownAt >= shown_->ad.duration) CloseShown();
}

void AdScreen::CloseShown() {
    auto closed = std::move(shown_->presenter.closed);
    FullScreenAd ad = shown_->ad;
    // The slot is emptied before the callbacks run, so either may present the next ad without it
    // being wiped here.
    shown_.reset();
    if (closing_) Guard("ad closing", [&] { closing_(ad); });
    if (closed) Guard("ad closed", closed);
}

}  // namespace engine::services
