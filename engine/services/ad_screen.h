#pragma once
// What the ad services have on screen: at most one full-screen ad (an interstitial, a rewarded
// ad or an app-open ad) above everything, and the visible banner and medium rectangle. The
// drawing and the pointer read this; Close() and Click() are what the player does to the ad.
//
// A full-screen ad shows its close button `closeAfter` seconds after it appeared (a rewarded ad
// counts down to it, and to its reward; one may show it earlier, as `earlyCloseAfter`, and closing
// it then forfeits the reward) and closes by itself after `duration` seconds.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/painter.h"

namespace engine::services {

class Scheduler;

enum class AdFormat : int32_t { Interstitial, Rewarded, Banner, MRec };
// The format's label in ad information: "INTER", "REWARDED", "BANNER", "MREC".
const char* AdFormatLabel(AdFormat format);
// The format in words, for people: "interstitial", "rewarded", "banner", "medium rectangle".
const char* AdFormatWords(AdFormat format);

enum class FullScreenAdKind : int32_t { Interstitial, Rewarded, AppOpen };

struct FullScreenAd {
    FullScreenAdKind kind = FullScreenAdKind::Interstitial;
    std::string network;
    double shownFor = 0;    // seconds on screen
    double closeAfter = 0;  // the close button shows from then
    double duration = 0;    // it closes by itself then
    std::string reward;     // what a rewarded ad pays, as the player reads it ("1 hint")
    bool backgroundsApp = false;  // the app is in the background while it shows
    // A rewarded ad whose close button shows before its countdown ends (0: none does): closing it
    // then forfeits the reward.
    double earlyCloseAfter = 0;
    bool CloseButtonShown() const {
        return shownFor >= closeAfter || (earlyCloseAfter > 0 && shownFor >= earlyCloseAfter);
    }
    // Seconds left before the close button (a rewarded ad's countdown to its reward).
    double Countdown() const { return closeAfter > shownFor ? closeAfter - shownFor : 0; }
};

struct AdViewOnScreen {
    AdFormat format = AdFormat::Banner;
    Rect2 frame;     // in screen pixels, origin at the bottom-left: the view and its background
    Rect2 creative;  // the ad inside the frame
    Color background = Color::Clear();
    bool filled = false;  // an ad has loaded into the view (otherwise only the background shows)
    std::string network;  // of the ad in the view
};

// The views of the mediation service, as the screen shows them.
class AdViewSource {
public:
    virtual ~AdViewSource() = default;
    // Writes them over `out`, whose entries (and their strings) are reused: asked every frame.
    virtual void VisibleViews(std::vector<AdViewOnScreen>& out) const = 0;
    // The player clicks the visible view of the format; false when there is none.
    virtual bool ClickView(AdFormat format) = 0;
};

class AdScreen {
public:
    explicit AdScreen(Scheduler& scheduler) : scheduler_(scheduler) {}

    std::optional<FullScreenAd> FullScreen() const;
    // Valid until the next call.
    const std::vector<AdViewOnScreen>& Views() const;

    // Closes the full-screen ad once its close button shows. False when there is no ad or its
    // close button has not appeared yet.
    bool Close();
    // Clicks the full-screen ad, or else the medium rectangle, or else the banner.
    bool Click();
    bool ClickView(AdFormat format);

    // For the services. What the ad does when the player clicks it and when it goes away (by
    // the player's hand or its time).
    struct Presenter {
        std::function<void()> clicked;
        std::function<void()> closed;
    };
    // Puts a full-screen ad up; 0 when another is up already.
    uint64_t Present(FullScreenAdKind kind, std::string network, double closeAfter, double duration, Presenter p,
                     std::string reward = {}, bool backgroundsApp = false, double earlyCloseAfter = 0);
    // Runs as a full-screen ad goes, before its own close (the services bring the app back then).
    void SetClosingHook(std::function<void(const FullScreenAd&)> hook) { closing_ = std::move(hook); }
    bool IsPresenting() const { return shown_.has_value(); }
    bool IsShowing(uint64_t id) const { return shown_ && shown_->id == id; }
    void SetViewSource(AdViewSource* source) { views_ = source; }
    // The frame boundary: a full-screen ad whose time is up closes.
    void Advance();

private:
    struct Shown {
        uint64_t id;
        FullScreenAd ad;
        double shownAt;
        Presenter presenter;
    };
    void CloseShown();

    Scheduler& scheduler_;
    std::optional<Shown> shown_;
    AdViewSource* views_ = nullptr;
    std::function<void(const FullScreenAd&)> closing_;
    mutable std::vector<AdViewOnScreen> viewsNow_;
    uint64_t nextId_ = 1;
};

}  // namespace engine::services
