/*
 * Leads on from a won level through an interstitial, either to the level the record already
 * selects or back to the one just played. The two ways differ in SelectPlayedLevel, which must
 * write the selection before HideMRecAndReloadGame loads the scene that plays it.
 */
#include "game/ui/popups/popup_win.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/core/ads/max_manager.h"
#include "game/core/audio/audio_manager.h"
#include "game/gameplay/level_manager.h"
#include "game/ui/popups/popup_ads.h"

namespace game {

void PopupWin::Open(const std::any& args) {
    PopupBase::Open(args);
    AudioManager::Instance()->PlayMusic(MusicId::Win);
    ShowMRecAt(mrecPoint, "win popup");
}

void PopupWin::OnClickNext() {
    engine::log::Info("next");
    MaxManager::Instance()->ShowInterstitial("popup_win_next", [] {
        engine::log::Info("next complete");
        HideMRecAndReloadGame();
    });
}

void PopupWin::OnClickRestart() {
    MaxManager::Instance()->ShowInterstitial("popup_win_restart", [] {
        SelectPlayedLevel();
        HideMRecAndReloadGame();
    });
}

void PopupWin::SelectPlayedLevel() {
    GameData* data = GameData::Instance();
    if (!data) return;
    const LevelManager& level = *LevelManager::Instance();
    // Without an ended level the record is left as it is; the restart callback reloads the game
    // scene all the same.
    if (!level.HasEnded()) {
        engine::log::Error("The win popup's replay has no ended level to play again; the selection stays");
        return;
    }
    // Chapter and level are written as a pair, since one without the other could select a
    // different level.
    data->SelectedChapterIndex = level.Played().chapter;
    data->SelectedLevelIndex = level.Played().level;
}

static engine::TypeRegistration<PopupWin> registration("PopupWin", [](auto& t) {
    t.Describe("The popup of a won level: on to the next level, or play this one again.");
    t.template Base<PopupBase>();
    t.Field("mrecPoint", &PopupWin::mrecPoint);
    t.Op("OnClickNext", &PopupWin::OnClickNext);
    t.Op("OnClickRestart", &PopupWin::OnClickRestart);
});

}  // namespace game
