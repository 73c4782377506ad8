#pragma once
// Splits a simple polygon (either winding) into counter-clockwise triangles by ear clipping.

#include <array>
#include <vector>

#include "engine/core/math.h"

namespace engine {

std::vector<std::array<Vec2, 3>> Triangulate(std::vector<Vec2> polygon);

}  // namespace engine
