#pragma once
// The grid an object is laid out on: each local coordinate whose `snap` is not 0 belongs on a
// multiple of it. It never moves anything in a run (development runs and the solver included, so
// that they show the layout players get): `trinkit check-content` lists the objects off their
// grid, and `trinkit snap FILE...` writes the snapped positions into the content files.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class SnapPosition : public engine::Component {
  public:
    engine::Vec3 snap{1, 1, 1};

    // The nearest multiple of `snap` on each axis whose step is not 0 (halves to the even multiple).
    static engine::Vec3 Snapped(engine::Vec3 position, engine::Vec3 snap);
};

}  // namespace game
