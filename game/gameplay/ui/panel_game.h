#pragma once
// The in-level panel with the home, settings and hint buttons. The game scene's start prepares
// it before the level loads: the home and hint buttons decide whether they show.

#include "engine/core/object.h"
#include "game/gameplay/ui/button_hint.h"
#include "game/gameplay/ui/button_home.h"
#include "game/ui/base/panel_base.h"

namespace game {

class PanelGame : public PanelBase {
  public:
    engine::Ref<ButtonHome> buttonHome;
    engine::Ref<ButtonHint> buttonHint;

    void Init();
    // Back in a level does what the home button does, where the button shows; nothing before
    // Init, which decides that.
    void OnBack() override;

  private:
    bool initialized = false;
};

}  // namespace game
