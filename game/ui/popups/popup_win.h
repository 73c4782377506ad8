#pragma once
// The popup that ends a won level, with its own music and the medium-rectangle ad at its point.
// Next goes on to the level that the win selected; restart steps the selection back and plays
// the won level again. Both go through an interstitial first and leave the scene without
// closing the popup (the scene switch removes it, and saves the record).

#include <any>
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_rect.h"
#include "game/core/data/game_data.h"
#include "game/ui/base/popup_base.h"

namespace game {

class PopupWin : public PopupBase {
  public:
    // Where the medium rectangle is centred; a direct child of the popup's full-screen root.
    engine::Ref<engine::UIRect> mrecPoint;

    void Open(const std::any& args) override;
    void OnClickNext();
    void OnClickRestart();

    // Selects the level before the selected one: the win has already moved the selection past
    // the won level. At the first level of a chapter it goes to the last level of the chapter
    // before, by `levelAmount` (the configured counts). Before the first level there is nothing
    // to step back to: an error, and the selection stays.
    static void StepSelectionBack(GameData& data, const std::vector<int32_t>& levelAmount);
};

}  // namespace game
