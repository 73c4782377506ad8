/*
 * Samples circles and Bezier curves into lists of points. The circle functions share one loop over
 * the angle and differ only in the plane they place each point in; the Bezier functions share one
 * loop over the parameter t and supply the formula. The side and sank curves compute a single
 * control point and hand over to QuadraticBezier. Bad input is logged and gives an empty list,
 * except that those last two raise a small amount to the minimum instead.
 */
#include "game/common/utils/path_utils.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int32_t kMinCurveAmount = 3;

bool CheckAmount(const char* function, int32_t amount) {
    if (amount >= 0) return true;
    engine::log::Error(std::string("PathUtils.") + function +
                       ": the amount of points must not be negative, not " + std::to_string(amount));
    return false;
}

// More points than needed are accepted; the curves read only the first ones.
bool CheckControlPoints(const char* function, std::span<const Vec3> points, size_t needed) {
    if (points.size() >= needed) return true;
    engine::log::Error(std::string("PathUtils.") + function + " needs " + std::to_string(needed) +
                       " control points, not " + std::to_string(points.size()));
    return false;
}

// `place` turns the circle's (cos θ, sin θ) × 0.5 × radius into a point.
template <class Point, class Place>
std::vector<Point> CirclePoints(const char* function, int32_t amount, float radius, Place place) {
    // The angle step divides by `amount`, not `amount - 1`, so the first point is not repeated at
    // the end and the caller closes the loop. Points lie half of `radius` from the centre: amount
    // 4 and radius 2 give offsets of about (1, 0), (0, 1), (-1, 0) and (0, -1). An amount of 0
    // never reaches the division.
    std::vector<Point> points;
    if (!CheckAmount(function, amount)) return points;
    points.reserve(static_cast<size_t>(amount));
    for (int32_t i = 0; i < amount; ++i) {
        float theta = static_cast<float>(i) * engine::kPi * 2 / static_cast<float>(amount);
        points.push_back(place(std::cos(theta) * 0.5f * radius, std::sin(theta) * 0.5f * radius));
    }
    return points;
}

// `at` gives the curve's point at parameter t.
template <class At>
std::vector<Vec3> CurvePoints(int32_t amount, At at) {
    // Both ends are included: 5 points take t = 0, 0.25, 0.5, 0.75 and 1. `amount` must not be
    // negative here, since it is cast to an unsigned size; callers check it first.
    std::vector<Vec3> points;
    points.reserve(static_cast<size_t>(amount));
    // One point has no spacing to divide by: it is the curve's start.
    float last = amount > 1 ? static_cast<float>(amount - 1) : 1.0f;
    for (int32_t i = 0; i < amount; ++i) points.push_back(at(static_cast<float>(i) / last));
    return points;
}

// Negative amounts are raised to 3 as well, so the amount check in QuadraticBezier cannot fail for
// the curves that come through here.
int32_t CurveAmount(int32_t amount) {
    if (amount >= kMinCurveAmount) return amount;
    engine::log::Warning("The minimum value of amount must be 3");
    return kMinCurveAmount;
}

}  // namespace

std::vector<Vec2> PathUtils::Circle(Vec2 center, int32_t amount, float radius) {
    return CirclePoints<Vec2>("Circle", amount, radius, [&](float c, float s) {
        return center + Vec2{c, s};
    });
}

std::vector<Vec3> PathUtils::CircleXY(Vec3 center, int32_t amount, float radius) {
    return CirclePoints<Vec3>("CircleXY", amount, radius, [&](float c, float s) {
        return Vec3{center.x + c, center.y + s, center.z};
    });
}

std::vector<Vec3> PathUtils::CircleYZ(Vec3 center, int32_t amount, float radius) {
    return CirclePoints<Vec3>("CircleYZ", amount, radius, [&](float c, float s) {
        return Vec3{center.x, center.y + c, center.z + s};
    });
}

// The sine goes to x and the cosine to z, so the circle starts on the +z side and turns toward +x.
std::vector<Vec3> PathUtils::CircleZX(Vec3 center, int32_t amount, float radius) {
    return CirclePoints<Vec3>("CircleZX", amount, radius, [&](float c, float s) {
        return Vec3{center.x + s, center.y, center.z + c};
    });
}

std::vector<Vec3> PathUtils::QuadraticBezier(int32_t amount, std::span<const Vec3> points) {
    if (!CheckAmount("QuadraticBezier", amount) || !CheckControlPoints("QuadraticBezier", points, 3))
        return {};
    // The size check above must come first, because indexing a span is unchecked. The weights u²,
    // 2tu and t² sum to 1, so the curve starts at p0, ends at p2 and is only pulled toward p1.
    const Vec3 p0 = points[0], p1 = points[1], p2 = points[2];
    return CurvePoints(amount, [&](float t) {
        float u = 1 - t;
        return p0 * (u * u) + p1 * (2 * t * u) + p2 * (t * t);
    });
}

std::vector<Vec3> PathUtils::CubicBezier(int32_t amount, std::span<const Vec3> points) {
    if (!CheckAmount("CubicBezier", amount) || !CheckControlPoints("CubicBezier", points, 4)) return {};
    const Vec3 p0 = points[0], p1 = points[1], p2 = points[2], p3 = points[3];
    return CurvePoints(amount, [&](float t) {
        float u = 1 - t;
        return p0 * (u * u * u) + p1 * (3 * t * u * u) + p2 * (3 * t * t * u) + p3 * (t * t * t);
    });
}

// The control point is the weighted sum of the ends, pushed across the direction of travel; a
// `centerWeight` of 0.5 puts its base at the midpoint. From (0, 0) to (4, 0) with that weight,
// sideWeight 1 and side 1, the control is (2, -1), and the curve passes through (2, -0.5) halfway.
// A negative side mirrors it to (2, 1); zero counts as positive.
std::vector<Vec3> PathUtils::SideCurveXY(Vec3 start, Vec3 end, int32_t amount, int32_t side, float sideWeight,
                                         float centerWeight) {
    amount = CurveAmount(amount);
    Vec3 d = (end - start).Normalized();
    float s = side < 0 ? -1.0f : 1.0f;
    Vec3 control = (start + end) * centerWeight + Vec3{s * d.y, -s * d.x, d.z} * sideWeight;
    const Vec3 controls[] = {start, control, end};
    return QuadraticBezier(amount, controls);
}

std::vector<Vec3> PathUtils::SankCurveXY(Vec3 start, Vec3 end, int32_t amount, float downWeight,
                                         float centerWeight) {
    amount = CurveAmount(amount);
    // The end brought to the start's height and depth: the direction is +x, -x or none.
    Vec3 level{end.x, start.y, start.z};
    Vec3 d = (level - start).Normalized();
    // Only the control point uses the levelled end; the curve still finishes at the real `end`.
    // From (0, 0) to (4, 2) with weights 1 and 0.5, the control is (2, 0) + (0, -1) = (2, -1),
    // whatever the end's height.
    Vec3 control = (start + level) * centerWeight + Vec3{d.y, -d.x, d.z} * downWeight;
    const Vec3 controls[] = {start, control, end};
    return QuadraticBezier(amount, controls);
}

}  // namespace game
