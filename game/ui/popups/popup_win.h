#pragma once
// The popup that ends a won level, with its own music and the medium-rectangle ad at its point.
// Next goes on to the level that the win selected; restart selects the won level and plays it
// again. Both go through an interstitial first and leave the scene without closing the popup (the
// scene switch removes it, and saves the record).

#include <any>

#include "engine/core/object.h"
#include "engine/ui/ui_rect.h"
#include "game/ui/base/popup_base.h"

namespace game {

class PopupWin : public PopupBase {
  public:
    // Where the medium rectangle is centred; a direct child of the popup's full-screen root.
    engine::Ref<engine::UIRect> mrecPoint;

    void Open(const std::any& args) override;
    void OnClickNext();
    void OnClickRestart();

    // Selects the level that the scene's LevelManager played, whatever the win selected after it.
    // Without an ended level there is nothing to play again: an error, and the selection stays.
    static void SelectPlayedLevel();
};

}  // namespace game
