#pragma once
// Debug lines in the world, for development runs: a line drawn during a frame's updates shows in
// that frame, over the world and under the UI, and is gone in the next one, so code that wants
// a line kept draws it every frame. In any other run nothing is drawn.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace game {

struct DebugLine {
    engine::Vec3 from, to;
    engine::Color color;
};

class GizmosUtils {
  public:
    // A grid of `width` × `height` cells of `cellSize` centred on `center`, in the plane
    // z = center.z: width + 1 vertical lines and height + 1 horizontal ones. A side of more than
    // kMaxTableCells cells is refused with an error.
    static void DrawTable(int32_t width, int32_t height, engine::Vec3 center, engine::Vec3 cellSize,
                          engine::Color color = engine::Color::White());
    static void DrawLine(engine::Vec3 from, engine::Vec3 to, engine::Color color = engine::Color::White());

    // The lines of the current frame.
    static const std::vector<DebugLine>& Lines();

    static constexpr int32_t kMaxTableCells = 4096;
};

}  // namespace game
