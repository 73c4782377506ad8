#pragma once
// Conversions between world positions and positions on a canvas laid out for a reference size.

#include "engine/core/math.h"

namespace engine {
class Camera;
}

namespace game {

class VectorUtils {
  public:
    // A world position seen through the main camera, as a position on a canvas of the reference
    // size `baseWidth` × `baseHeight` widened (or heightened) to the screen's aspect ratio, with
    // (0, 0) at the screen's centre. Without a main camera: an error line and (0, 0).
    static engine::Vec2 WorldToCanvasCameraExpand(engine::Vec3 position, float baseWidth, float baseHeight);
    // The world point under the screen point (canvasPos.x, canvasPos.y) at depth -5 through
    // `camera`, or the main camera when it is null. Without any camera: an error line and the origin.
    static engine::Vec3 CanvasCameraToWorld(engine::Vec2 canvasPos, const engine::Camera* camera = nullptr);

    // The rotation that turns the forward axis (+z) to `forward` and keeps the up axis (+y) as near
    // `up` as it can; the identity for a zero `forward`. Along `up` itself, up is taken as +z.
    static engine::Quat LookRotation(engine::Vec3 forward, engine::Vec3 up = {0, 1, 0});
};

}  // namespace game
