/*
 * Maps points between the world and a canvas through a camera, and builds a rotation from a
 * viewing direction. The canvas mapping stretches one side of the reference size to the screen's
 * aspect ratio, then scales pixels and moves the origin to the centre. The rotation comes from
 * three perpendicular axes, read as a matrix and converted to a quaternion.
 */
#include "game/common/utils/vector_utils.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/device/device.h"
#include "engine/render/camera.h"

namespace game {

namespace {
constexpr float kCanvasCameraDepth = -5;
}

engine::Vec2 VectorUtils::WorldToCanvasCameraExpand(engine::Vec3 position, float baseWidth,
                                                    float baseHeight) {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) {
        engine::log::Error("VectorUtils.WorldToCanvasCameraExpand: there is no main camera");
        return {};
    }
    engine::Vec3 screen = camera->WorldToScreenPoint(position);
    const engine::Device& device = engine::Runtime::Current().Get<engine::Device>();
    float screenWidth = static_cast<float>(device.ScreenWidth());
    float screenHeight = static_cast<float>(device.ScreenHeight());
    float aspect = screenWidth / screenHeight;
    float width = baseWidth, height = baseHeight;
    // One side only ever grows: a 1000 × 1000 reference on a 500 × 1000 screen has aspect 0.5, so
    // the height becomes 2000.
    if (aspect < baseWidth / baseHeight)
        height = baseWidth / aspect;
    else if (aspect > baseWidth / baseHeight)
        width = aspect * baseHeight;
    // One factor serves both axes, since width / height now equals the screen's aspect ratio.
    float k = width / screenWidth;
    return {screen.x * k - width / 2, screen.y * k - height / 2};
}

engine::Vec3 VectorUtils::CanvasCameraToWorld(engine::Vec2 canvasPos, const engine::Camera* camera) {
    if (!camera) camera = engine::Camera::Main();
    if (!camera) {
        engine::log::Error("VectorUtils.CanvasCameraToWorld: there is no camera");
        return {};
    }
    return camera->ScreenToWorldPoint({canvasPos.x, canvasPos.y, kCanvasCameraDepth});
}

engine::Quat VectorUtils::LookRotation(engine::Vec3 forward, engine::Vec3 up) {
    using engine::Vec3;
    Vec3 f = forward.Normalized();
    if (f == Vec3{}) return engine::Quat::Identity();
    Vec3 r = Vec3::Cross(up, f).Normalized();
    // With `up` parallel to `forward` the cross product vanishes and gives no right axis, so +z
    // replaces it; if `forward` lies along z as well, +x is perpendicular to it.
    if (r == Vec3{}) r = Vec3::Cross({0, 0, 1}, f).Normalized();
    if (r == Vec3{}) r = {1, 0, 0};
    Vec3 u = Vec3::Cross(f, r);
    // The rotation matrix with the columns r, u, f as a quaternion.
    float trace = r.x + u.y + f.z;
    // In each branch s is four times the quaternion component being solved for. Choosing w for a
    // positive trace, and otherwise the component of the largest diagonal entry, keeps the divisor
    // away from zero. For `forward` = -z the trace is -1 and u.y is largest, giving (0, 1, 0, 0),
    // a half turn about y.
    if (trace > 0) {
        float s = std::sqrt(trace + 1) * 2;
        return engine::Quat{(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s}.Normalized();
    }
    if (r.x > u.y && r.x > f.z) {
        float s = std::sqrt(1 + r.x - u.y - f.z) * 2;
        return engine::Quat{0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s}.Normalized();
    }
    if (u.y > f.z) {
        float s = std::sqrt(1 + u.y - r.x - f.z) * 2;
        return engine::Quat{(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s}.Normalized();
    }
    float s = std::sqrt(1 + f.z - r.x - u.y) * 2;
    return engine::Quat{(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s}.Normalized();
}

}  // namespace game
