/*
 * Starts the lose music and shows the medium rectangle on opening, then leaves the level by way of
 * an ad. Restart and skip both end in HideMRecAndReloadGame, restart directly and skip after
 * OnSkipLevel.
 */
#include "game/ui/popups/popup_lose.h"

#include "engine/core/reflect.h"
#include "game/core/ads/max_manager.h"
#include "game/core/audio/audio_manager.h"
#include "game/gameplay/level_manager.h"
#include "game/ui/popups/popup_ads.h"

namespace game {

void PopupLose::Open(const std::any& args) {
    PopupBase::Open(args);
    AudioManager::Instance()->PlayMusic(MusicId::Lose);
    ShowMRecAt(mrecPoint, "lose popup");
}

void PopupLose::OnClickRestart() {
    MaxManager::Instance()->ShowInterstitial("popup_lose_restart", HideMRecAndReloadGame);
}

void PopupLose::OnClickNext() {
    MaxManager::Instance()->ShowRewardedAd(
        "popup_lose_next",
        [] {
            // The skip has to come before the reload, because the game scene plays the level that
            // the record selects by then.
            LevelManager::Instance()->OnSkipLevel();
            HideMRecAndReloadGame();
        },
        nullptr);
}

static engine::TypeRegistration<PopupLose> registration("PopupLose", [](auto& t) {
    t.Describe("The popup of a lost level: play it again, or skip it after a rewarded ad.");
    t.template Base<PopupBase>();
    t.Field("mrecPoint", &PopupLose::mrecPoint);
    t.Op("OnClickRestart", &PopupLose::OnClickRestart);
    t.Op("OnClickNext", &PopupLose::OnClickNext);
});

}  // namespace game
