/*
 * Reduces both kinds of input to one signed number per update, positive to zoom in, and subtracts
 * it from the camera's orthographic size. The limits are applied to the resulting size, not to the
 * input.
 */
#include "game/components/camera_zoom.h"

#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/common/utils/primitive_extensions.h"
#include "game/components/required_reference.h"

namespace game {

namespace {

// How much closer together the camera should come this frame.
float ZoomDifference(float modifier) {
    const auto& touches = engine::input::Touches();
    // Any number of touches other than two falls back to the scroll amount, which `modifier` does
    // not scale.
    if (touches.size() != 2) return engine::input::ScrollDelta();
    const engine::Touch& a = touches[0];
    const engine::Touch& b = touches[1];
    // Position minus delta is where a finger was a frame ago. Fingers 200 pixels apart before and
    // 300 now give 100 × 0.01 = 1, so a size of 5 becomes 4.
    float before = engine::Vec2::Distance(a.position - a.delta, b.position - b.delta);
    float now = engine::Vec2::Distance(a.position, b.position);
    return (now - before) * modifier;
}

}  // namespace

void CameraZoom::OnUpdate() {
    float difference = ZoomDifference(modifier);
    // Tested before the camera is looked up, so a missing camera is reported only when there is a
    // zoom to apply.
    if (engine::NearlyEqual(difference, 0)) return;
    engine::Camera* camera = Required(myCamera, *this, "myCamera", reportedMissing);
    if (!camera) return;
    camera->SetOrthographicSize(
        PrimitiveExtensions::Clamp(camera->OrthographicSize() - difference, min, max));
}

static engine::TypeRegistration<CameraZoom> registration("CameraZoom", [](auto& t) {
    t.Describe("Zooms a camera with the scroll wheel or a pinch, between its smallest and largest size.");
    t.Field("myCamera", &CameraZoom::myCamera);
    t.Field("min", &CameraZoom::min);
    t.Field("max", &CameraZoom::max);
    t.Field("modifier", &CameraZoom::modifier);
    t.Op("Enable", &CameraZoom::Enable);
    t.Op("Disable", &CameraZoom::Disable);
});

}  // namespace game
