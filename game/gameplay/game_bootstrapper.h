#pragma once
// The game scene's start: music and the opening transition, then the in-game panel, then the
// level, one step a frame.

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

class LevelManager;
class PanelGame;

class GameBootstrapper : public engine::Component {
  public:
    engine::Ref<PanelGame> panelGame;
    engine::Ref<LevelManager> levelManager;

    void OnStart() override;

  private:
    engine::Routine Start();
};

}  // namespace game
