#include "game/components/snap_position.h"

#include <cmath>

#include "engine/core/reflect.h"

namespace game {

namespace {

// A snap of 0 also has to skip the division. With a snap of 2, 4.9 / 2 = 2.45 rounds to 2 and
// gives 4.
float SnapAxis(float coordinate, float snap) {
    // nearbyint rounds halves to the even neighbour under the default rounding mode.
    return snap == 0 ? coordinate : std::nearbyint(coordinate / snap) * snap;
}

}  // namespace

engine::Vec3 SnapPosition::Snapped(engine::Vec3 p, engine::Vec3 snap) {
    return {SnapAxis(p.x, snap.x), SnapAxis(p.y, snap.y), SnapAxis(p.z, snap.z)};
}

static engine::TypeRegistration<SnapPosition> registration("SnapPosition", [](auto& t) {
    t.Describe("The grid its object is laid out on: check-content lists objects off it, trinkit snap puts "
               "them on it.");
    t.Field("snap", &SnapPosition::snap);
});

}  // namespace game
