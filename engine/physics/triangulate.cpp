/*
 * Clips ears off a polygon brought into counter-clockwise order: a corner that turns left and
 * holds no other point becomes a triangle and leaves the list, until three points remain. Fewer
 * than three points give an empty result.
 */
#include "engine/physics/triangulate.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float SignedArea(const std::vector<Vec2>& p) {
    float a = 0;
    // Starts j at the last point so that the closing edge counts; the square (0,0), (1,0), (1,1),
    // (0,1) sums to 2, which makes area 1.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
    return a / 2;
}

bool Inside(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

std::vector<std::array<Vec2, 3>> Triangulate(std::vector<Vec2> polygon) {
    std::vector<std::array<Vec2, 3>> out;
    if (polygon.size() < 3) return out;
    if (SignedArea(polygon) < 0) std::reverse(polygon.begin(), polygon.end());
    std::vector<Vec2> rest = std::move(polygon);
    // Bounds the search when no ear turns up; the triangles found by then are still returned.
    size_t guard = rest.size() * rest.size();
    size_t i = 0;
    while (rest.size() > 3 && guard-- > 0) {
        size_t n = rest.size();
        Vec2 a = rest[(i + n - 1) % n], b = rest[i % n], c = rest[(i + 1) % n];
        float turn = Cross(a, b, c);
        if (std::fabs(turn) < 1e-12f) {  // a point on a straight edge adds nothing
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i % n));
            continue;
        }
        bool ear = turn > 0;
        for (size_t k = 0; ear && k < n; ++k) {
            const Vec2& p = rest[k];
            // Compared by value, as Inside counts the border and a corner would otherwise block
            // its own ear.
            if (p == a || p == b || p == c) continue;
            ear = !Inside(p, a, b, c);
        }
        if (ear) {
            out.push_back({a, b, c});
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i % n));
        } else {
            ++i;
        }
    }
    if (rest.size() == 3 && Cross(rest[0], rest[1], rest[2]) > 0) out.push_back({rest[0], rest[1], rest[2]});
    return out;
}

}  // namespace engine
