/*
 * Leaves the level for the home screen by way of an interstitial, or closes the popup and stays.
 */
#include "game/ui/popups/popup_confirm_back_home.h"

#include "engine/core/reflect.h"
#include "game/core/ads/max_manager.h"
#include "game/core/scene/load_scene_manager.h"

namespace game {

void PopupConfirmBackHome::OnClickYes() {
    // The scene load sits in the callback, so ShowInterstitial decides when it runs; the click
    // itself doesn't close the popup.
    MaxManager::Instance()->ShowInterstitial("back_home", [] {
        LoadSceneManager::Instance()->LoadScene(SceneId::Home, LoadSceneManager::Mode::After);
    });
}

void PopupConfirmBackHome::OnClickNo() {
    Close();
}

static engine::TypeRegistration<PopupConfirmBackHome> registration("PopupConfirmBackHome", [](auto& t) {
    t.Describe("Asks before a level is left for the home screen.");
    t.template Base<PopupBase>();
    t.Op("OnClickYes", &PopupConfirmBackHome::OnClickYes);
    t.Op("OnClickNo", &PopupConfirmBackHome::OnClickNo);
});

}  // namespace game
