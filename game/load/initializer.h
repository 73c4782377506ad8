#pragma once
// game/load: how a run starts: the loading scene's boot (below), and what the program does
// before the first scene, a development run's start in any scene included (run_start.h).
//
// The loading scene's boot: it waits for a connection, loads the saved record, applies the sound
// and vibration switches and starts the home music, starts the ad, app-open ad, analytics and
// attribution services one frame apart, lets the progress bar run for three seconds and then
// loads the first scene: the game for a player who has not passed the first level, else home.
// Each step begins on a later frame than the one before.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_rect.h"

namespace game {

// The boot's service steps, one frame apart and in its order: ad mediation, app-open ads,
// analytics with remote configuration, then the attribution ad-revenue connector; it ends in the
// frame of the last.
engine::Routine StartServices();

class Initializer : public engine::Component {
  public:
    // The bar's fill, and the marker that travels along it (its anchors at the bar's centre).
    engine::Ref<engine::UIImage> fillImage;
    engine::Ref<engine::UIRect> heartRt;

    // The marker goes from -260 to +260 units as the progress goes from 0 to 1 (clamped).
    static constexpr float MarkerTravel = 520;
    void SetProgress(float progress);

    void OnStart() override;

  private:
    engine::Routine Boot();

    engine::Tween tween;
};

}  // namespace game
