#pragma once
// game/core: the managers that live for the whole run, most carried by the core object below:
// the record (data/), the configuration, scene switches (scene/), sound (audio/, vibration/),
// ads (ads/) and analytics with attribution (analytics/).
//
// The root of the managers that live for the whole run (the record, the configuration, the scene
// loader with its overlay, the audio, the ads and analytics). It is made in the loading scene and
// survives every scene load. A development run may start in any scene and place the core itself,
// so there a second core removes itself; in a shipped app a core outside the loading scene does.

#include "engine/core/component.h"

namespace game {

class CoreObject : public engine::Component {
  public:
    void OnCreate() override;

  private:
    // Removes this core's object at the end of the frame when it must not be there.
    void DestroyIfNeeded();
};

}  // namespace game
