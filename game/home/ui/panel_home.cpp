#include "game/home/ui/panel_home.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/core/ads/max_manager.h"
#include "game/home/ui/button_play.h"

namespace game {

void PanelHome::Init() {
    ShowMrec();
    if (buttonPlay)
        buttonPlay->Init();
    else
        engine::log::Error("The home panel has no play button");
}

void PanelHome::ShowMrec() {
    if (mrecPoint)
        MaxManager::Instance()->ShowMRec(*mrecPoint, AnchorsType::Center);
    else
        engine::log::Error("The home panel has no place for the medium rectangle");
}

static engine::TypeRegistration<PanelHome> registration("PanelHome", [](auto& t) {
    t.template Base<PanelBase>();
    t.Field("mrecPoint", &PanelHome::mrecPoint);
    t.Field("buttonPlay", &PanelHome::buttonPlay);
    t.Op("ShowMrec", &PanelHome::ShowMrec);
});

}  // namespace game
