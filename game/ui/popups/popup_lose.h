#pragma once
// The popup that ends a lost level, with its own music and the medium-rectangle ad at its point.
// Restart plays the level again after an interstitial; skip passes the level once the player has
// watched a rewarded ad for it (an ad that is not there changes nothing: the popup stays).

#include <any>

#include "engine/core/object.h"
#include "engine/ui/ui_rect.h"
#include "game/ui/base/popup_base.h"

namespace game {

class PopupLose : public PopupBase {
  public:
    engine::Ref<engine::UIRect> mrecPoint;

    void Open(const std::any& args) override;
    void OnClickRestart();
    void OnClickNext();
};

}  // namespace game
