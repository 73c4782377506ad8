/*
 * Places the medium rectangle at a point inside a popup and, on the way out, takes it down before
 * the game scene is loaded again; neither function keeps any state of its own.
 */
#include "game/ui/popups/popup_ads.h"

#include <string>

#include "engine/core/log.h"
#include "game/core/ads/max_manager.h"
#include "game/core/scene/load_scene_manager.h"

namespace game {

void ShowMRecAt(const engine::Ref<engine::UIRect>& point, const char* popup, AnchorsType anchors) {
    if (!point) {
        engine::log::Error(std::string("The ") + popup + " has no point for the medium rectangle");
        return;
    }
    MaxManager::Instance()->ShowMRec(*point, anchors);
}

void HideMRecAndReloadGame() {
    MaxManager::Instance()->HideMRec();
    LoadSceneManager::Instance()->LoadScene(SceneId::Game, LoadSceneManager::Mode::After);
}

}  // namespace game
