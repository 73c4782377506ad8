#pragma once
// Points along circles and Bézier curves, for laying objects out on a path or moving something
// along one. Every function returns a new list that the caller owns.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace game {

class PathUtils {
  public:
    // `amount` points around `center`, evenly spaced and counter-clockwise from the +x side, the
    // last one step short of the first. They lie 0.5 × `radius` from the centre: `radius` is the
    // circle's diameter. A negative amount is an error (logged) and gives no points.
    static std::vector<engine::Vec2> Circle(engine::Vec2 center, int32_t amount, float radius);
    // The same circle in a plane of 3D space: (cos, sin) on (x, y), (y, z) or (z, x); the third
    // coordinate is the centre's.
    static std::vector<engine::Vec3> CircleXY(engine::Vec3 center, int32_t amount, float radius);
    static std::vector<engine::Vec3> CircleYZ(engine::Vec3 center, int32_t amount, float radius);
    static std::vector<engine::Vec3> CircleZX(engine::Vec3 center, int32_t amount, float radius);

    // `amount` points of the curve through the first three (four) of `points`, at evenly spaced
    // parameters from the first control point to the last. A single point is the first control
    // point. Fewer control points than the curve needs is an error (logged) and gives no points.
    static std::vector<engine::Vec3> QuadraticBezier(int32_t amount, std::span<const engine::Vec3> points);
    static std::vector<engine::Vec3> CubicBezier(int32_t amount, std::span<const engine::Vec3> points);

    // A quadratic curve from `start` to `end` bowed sideways in the XY plane: its control point
    // is (start + end) × centerWeight pushed sideWeight to the right of the direction of travel
    // (to the left for a negative `side`). At least 3 points; fewer asked is a warning.
    static std::vector<engine::Vec3> SideCurveXY(engine::Vec3 start, engine::Vec3 end, int32_t amount,
                                                 int32_t side, float sideWeight, float centerWeight);
    // A quadratic curve from `start` to `end` whose control point lies at the start's height
    // (scaled by centerWeight), sunk by downWeight when the end lies to the right of the start
    // and raised by it when the end lies to the left. At least 3 points, as above.
    static std::vector<engine::Vec3> SankCurveXY(engine::Vec3 start, engine::Vec3 end, int32_t amount,
                                                 float downWeight, float centerWeight);
};

}  // namespace game
