#pragma once
// The home scene's start: the home music, the transition overlay uncovered, the home panel set up.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class PanelHome;

class HomeBootstrapper : public engine::Component {
  public:
    engine::Ref<PanelHome> panelHome;

    void OnStart() override;
};

}  // namespace game
