/*
 * Sets the winning music and the ad on opening, and leaves through a reload after an interstitial.
 * Both buttons share that reload; the difference is the selection in the record when it starts,
 * which restart moves back first.
 */
#include "game/ui/popups/popup_win.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/core/ads/max_manager.h"
#include "game/core/audio/audio_manager.h"
#include "game/core/config_manager.h"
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
        // The selection moves inside the callback, so it stays untouched until the ad manager
        // calls back. Without a record the step is left out and the reload still runs.
        if (GameData* data = GameData::Instance())
            StepSelectionBack(*data, ConfigManager::Instance()->LevelAmountClone());
        HideMRecAndReloadGame();
    });
}

void PopupWin::StepSelectionBack(GameData& data, const std::vector<int32_t>& levelAmount) {
    int32_t s = data.SelectedLevelIndex;
    if (s > 0) {
        data.SelectedLevelIndex = s - 1;
        return;
    }
    // With level amounts {10, 12}, chapter index 1 and level index 0 become chapter index 0 and
    // level index 9.
    int32_t chapter = data.SelectedChapterIndex - 1;
    // A chapter with no levels is refused as well, since its last index would be -1. Both fields
    // are written after these checks, so the record never holds half a step.
    if (chapter < 0 || static_cast<size_t>(chapter) >= levelAmount.size() ||
        levelAmount[static_cast<size_t>(chapter)] < 1) {
        engine::log::Error("There is no level before chapter " +
                           std::to_string(data.SelectedChapterIndex + 1) + ", level " +
                           std::to_string(s + 1) + " to play again");
        return;
    }
    data.SelectedChapterIndex = chapter;
    data.SelectedLevelIndex = levelAmount[static_cast<size_t>(chapter)] - 1;
}

static engine::TypeRegistration<PopupWin> registration("PopupWin", [](auto& t) {
    t.template Base<PopupBase>();
    t.Field("mrecPoint", &PopupWin::mrecPoint);
    t.Op("OnClickNext", &PopupWin::OnClickNext);
    t.Op("OnClickRestart", &PopupWin::OnClickRestart);
});

}  // namespace game
