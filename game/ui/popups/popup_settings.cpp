#include "game/ui/popups/popup_settings.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/core/ads/max_manager.h"
#include "game/core/audio/audio_manager.h"
#include "game/core/data/game_data.h"
#include "game/home/ui/panel_home.h"
#include "game/ui/base/ui_manager.h"
#include "game/ui/popups/popup_ads.h"

namespace game {

void PopupSettings::Open(const std::any& args) {
    PopupBase::Open(args);
    Reload();
    ShowMRecAt(mrecPoint, "settings popup");
}

void PopupSettings::Reload() {
    const GameData* data = GameData::Instance();
    if (!data) return;
    if (offGo)
        offGo->SetActive(!data->IsAudioEnabled);
    else
        engine::log::Error("The settings popup has no sound-off mark");
}

void PopupSettings::OnClickAudio() {
    GameData* data = GameData::Instance();
    if (!data) return;
    data->IsAudioEnabled = !data->IsAudioEnabled;
    Reload();
    AudioManager::Instance()->ToggleAudioSource();
}

void PopupSettings::OnClickClose() {
    Close();
    // On the home screen the medium rectangle goes back to the home panel's point; in a level the
    // ad belongs to the popup: left up, it would cover the level and take its taps.
    if (PanelHome* home = UIManager::Instance()->Panel<PanelHome>())
        home->ShowMrec();
    else
        MaxManager::Instance()->HideMRec();
}

static engine::TypeRegistration<PopupSettings> registration("PopupSettings", [](auto& t) {
    t.Describe("The settings popup with the sound switch.");
    t.template Base<PopupBase>();
    t.Field("offGo", &PopupSettings::offGo);
    t.Field("mrecPoint", &PopupSettings::mrecPoint);
    t.Op("OnClickAudio", &PopupSettings::OnClickAudio);
    t.Op("OnClickClose", &PopupSettings::OnClickClose);
});

}  // namespace game
