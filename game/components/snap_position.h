#pragma once
// Keeps an object on a grid while a level is being laid out: in development runs, every frame,
// each local coordinate whose `snap` is not 0 becomes the nearest multiple of it (halves to the
// even multiple). In any other run it does nothing.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class SnapPosition : public engine::Component {
  public:
    engine::Vec3 snap{1, 1, 1};

    void OnUpdate() override;
    // The snapped position, whatever the run.
    static engine::Vec3 Snapped(engine::Vec3 position, engine::Vec3 snap);
};

}  // namespace game
