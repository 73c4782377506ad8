#pragma once
// What the ad services put over the game, from the bottom up: the visible banner and medium
// rectangle, the full-screen ad (interstitial, rewarded or app-open), the mediation debugger and
// the consent dialog. The overlay lays them out for the device's screen, draws them with the
// painter (test-ad art made of shapes and text; no pictures needed), and answers the pointer:
// whatever lies under a press takes it, and a release on the same part acts (closes the ad,
// clicks it, answers the dialog).
//
// Script commands act on the topmost of them the same way: CloseTop, ClickTop, Answer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/services/ad_screen.h"
#include "engine/services/mediation.h"

namespace engine {
class Device;
class Painter;
}  // namespace engine

namespace engine::services {

// Where the overlay's parts lie on a screen, in pixels from the bottom-left corner.
struct OverlayLayout {
    float width = 0, height = 0;
    float unit = 1;          // a hundredth of the screen's shorter side: the overlay's measure
    Rect2 closeButton;       // a full-screen ad's close button
    Rect2 countdown;         // what shows in its place before it: the time left
    Rect2 continueBar;       // the app-open ad's "Continue to the game" bar
    Rect2 card;              // a full-screen ad's card
    Rect2 debuggerClose;     // the mediation debugger's close button
    Rect2 consentCard, consentAccept, consentReject;

    static OverlayLayout For(float width, float height);
};

class AdOverlay {
public:
    AdOverlay(AdScreen& screen, MediationService& mediation, const Device& device);
    ~AdOverlay();
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    // What lies topmost at a screen point.
    enum class Part {
        None,
        View,             // a banner's or medium rectangle's frame without an ad in it
        ViewAd,           // the ad in a banner or medium rectangle: a click
        FullScreenAd,     // a full-screen ad outside its buttons: a click
        FullScreenWait,   // the countdown where the close button comes
        FullScreenClose,  // the close button (or the app-open ad's bar), once shown
        Debugger,         // the mediation debugger's panel
        DebuggerClose,
        Consent,          // the consent dialog and the dimmed screen around it
        ConsentAccept,
        ConsentReject,
    };
    struct Hit {
        Part part = Part::None;
        AdFormat format = AdFormat::Banner;  // of a View or ViewAd
        bool operator==(const Hit&) const = default;
    };
    Hit HitAt(Vec2 screenPoint) const;
    OverlayLayout Layout() const;
    // Whether anything of the overlay is on screen.
    bool Visible() const;
    // Whether the whole screen is the overlay's: a full-screen ad, the debugger or the dialog.
    bool CoversScreen() const;

    // The pointer (PointerCapture): a press on any part is taken; its release on the same part acts.
    bool TakesPress(Vec2 screenPoint) const { return HitAt(screenPoint).part != Part::None; }
    void Press(Vec2 screenPoint);
    void Release(Vec2 screenPoint, bool canceled);

    // What a script does to the topmost part. False, with the reason in `why`, when it cannot.
    bool CloseTop(std::string& why);
    bool ClickTop(std::string& why);
    bool Answer(ConsentChoice choice, std::string& why);

    void Draw(Painter& painter);

private:
    void Act(const Hit& hit);

    AdScreen& screen_;
    MediationService& mediation_;
    const Device& device_;
    Hit pressed_;
    std::vector<std::shared_ptr<void>> textCaches_;  // one per text drawn in a frame, in order
};

}  // namespace engine::services
