#pragma once
// Asks before a level is left for the home screen. Yes goes home after an interstitial (the
// scene switch removes the popup and saves the record); no closes the popup.

#include "game/ui/base/popup_base.h"

namespace game {

class PopupConfirmBackHome : public PopupBase {
  public:
    void OnClickYes();
    void OnClickNo();
    // Back stays in the level, as no does.
    void OnBack() override { OnClickNo(); }
};

}  // namespace game
