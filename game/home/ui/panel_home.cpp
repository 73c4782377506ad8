/*
 * Sets up the home screen by placing the ad and then labelling the play button; the ad is asked
 * for even when the button is missing.
 */
#include "game/home/ui/panel_home.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/home/ui/button_play.h"
#include "game/ui/popups/popup_ads.h"

namespace game {

void PanelHome::Init() {
    ShowMrec();
    if (buttonPlay)
        buttonPlay->Init();
    else
        engine::log::Error("The home panel has no play button");
}

// Also registered as an operation, so content can ask for the ad again without running Init.
void PanelHome::ShowMrec() {
    ShowMRecAt(mrecPoint, "home panel");
}

static engine::TypeRegistration<PanelHome> registration("PanelHome", [](auto& t) {
    t.Describe("The home screen's main panel: the play button and the place of the medium-rectangle ad.");
    t.template Base<PanelBase>();
    t.Field("mrecPoint", &PanelHome::mrecPoint);
    t.Field("buttonPlay", &PanelHome::buttonPlay);
    t.Op("ShowMrec", &PanelHome::ShowMrec);
});

}  // namespace game
