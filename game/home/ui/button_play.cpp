/*
 * Labels the play button from the record and, on a click, asks for the game scene without passing
 * a level along.
 */
#include "game/home/ui/button_play.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/core/ads/max_manager.h"
#include "game/core/data/game_data.h"
#include "game/core/scene/load_scene_manager.h"

namespace game {

void ButtonPlay::Init() {
    const GameData* data = GameData::Instance();
    if (!data) return;
    // The index is widened to 64 bits before 1 is added, so the sum cannot overflow; index 0 reads
    // "Level 1".
    if (levelTmp)
        levelTmp->SetText("Level " + std::to_string(static_cast<int64_t>(data->SelectedLevelIndex) + 1));
    else
        engine::log::Error("The play button has no label");
}

void ButtonPlay::OnClick() {
    LoadSceneManager::Instance()->LoadScene(SceneId::Game, LoadSceneManager::Mode::After);
    // Takes down the medium-rectangle ad that PanelHome::Init put up.
    MaxManager::Instance()->HideMRec();
}

static engine::TypeRegistration<ButtonPlay> registration("ButtonPlay", [](auto& t) {
    t.Describe("The home screen's play button: labelled with the selected level, it loads the game.");
    t.Field("levelTmp", &ButtonPlay::levelTmp);
    t.Op("OnClick", &ButtonPlay::OnClick);
});

}  // namespace game
