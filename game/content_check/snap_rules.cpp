// Rules of layout: an object with a snap grid lies on it. The grid never moves anything in a run,
// so an object off it is shown where it is; `trinkit snap` puts it on the grid.
#include <cmath>
#include <sstream>

#include "game/components/snap_position.h"
#include "game/content_check/rules.h"

namespace game::content_check {

namespace {

std::string Point(engine::Vec3 p) {
    std::ostringstream s;
    s << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return s.str();
}

bool Near(engine::Vec3 a, engine::Vec3 b) {
    constexpr float kTolerance = 1e-4f;
    return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance && std::fabs(a.z - b.z) <= kTolerance;
}

}  // namespace

void CheckSnapGrid(const LoadedContent& content, Report& report) {
    for (const Tree& tree : content.trees) {
        ForEachObject(*tree.tree, [&](const engine::SceneObject& o) {
            for (const auto* snap : o.GetComponents<SnapPosition>()) {
                const engine::Vec3 at = o.GetTransform().LocalPosition();
                const engine::Vec3 snapped = SnapPosition::Snapped(at, snap->snap);
                if (Near(at, snapped)) continue;
                report.Warning(content.PlaceOf(*snap, tree),
                               "the object '" + o.Name() + "' lies off its snap grid " + Point(snap->snap) + ": at " +
                                   Point(at) + ", on the grid " + Point(snapped) + " (trinkit snap " + tree.file +
                                   " puts it there)");
            }
        });
    }
}

}  // namespace game::content_check
