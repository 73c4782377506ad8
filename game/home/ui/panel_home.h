#pragma once
// The home screen's main panel: the play button and the place of the medium-rectangle ad.

#include "engine/core/object.h"
#include "engine/ui/ui_rect.h"
#include "game/ui/base/panel_base.h"

namespace game {

class ButtonPlay;

class PanelHome : public PanelBase {
  public:
    engine::Ref<engine::UIRect> mrecPoint;
    engine::Ref<ButtonPlay> buttonPlay;

    // The ad at its place, then the play button's label.
    void Init();
    // Centres the medium-rectangle ad on the panel's point.
    void ShowMrec();
};

}  // namespace game
