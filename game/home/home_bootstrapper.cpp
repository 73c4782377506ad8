/*
 * Starts the home scene in a fixed order: the music, then the opening of the transition, then the
 * panel, which places its ad and labels the play button. A missing panel is logged after the first
 * two have run.
 */
#include "game/home/home_bootstrapper.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/core/audio/audio_manager.h"
#include "game/core/scene/load_scene_manager.h"
#include "game/home/ui/panel_home.h"

namespace game {

void HomeBootstrapper::OnStart() {
    AudioManager::Instance()->PlayMusic(MusicId::Home);
    LoadSceneManager::Instance()->OpenAnimation();
    if (panelHome)
        panelHome->Init();
    else
        engine::log::Error("HomeBootstrapper has no home panel");
}

static engine::TypeRegistration<HomeBootstrapper> registration("HomeBootstrapper", [](auto& t) {
    t.Describe("The home scene's start: the home music, the transition uncovered, the home panel set up.");
    t.Field("panelHome", &HomeBootstrapper::panelHome);
});

}  // namespace game
