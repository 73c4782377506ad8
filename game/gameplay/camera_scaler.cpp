/*
 * Sizes the camera once, on creation, from the device's width-to-height ratio; a later change of
 * screen size is not followed.
 */
#include "game/gameplay/camera_scaler.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/device/device.h"
#include "engine/runtime/engine.h"

namespace game {

namespace {
constexpr float kPortraitAspect = 9.0f / 16.0f;
}

void CameraScaler::OnCreate() {
    Refresh();
}

void CameraScaler::Refresh() {
    const engine::Device& device = engine::Engine::Current().GetDevice();
    // A height of 0 would make the division below meaningless.
    if (device.ScreenHeight() <= 0) return;
    float aspect = static_cast<float>(device.ScreenWidth()) / static_cast<float>(device.ScreenHeight());
    if (aspect >= kPortraitAspect) return;
    engine::Camera* camera = mainCamera.Get();
    if (!camera) {
        engine::log::Error("CameraScaler '" + Name() + "' has no camera to scale");
        return;
    }
    // The size is half the visible height, so the visible width is 2 * size * aspect. On a 1080 by
    // 2400 screen the aspect is 0.45 and the size becomes 6.4 * 0.5625 / 0.45 = 8.0.
    camera->SetOrthographicSize(baseSize * kPortraitAspect / aspect);
}

static engine::TypeRegistration<CameraScaler> registration("CameraScaler", [](auto& t) {
    t.Field("baseSize", &CameraScaler::baseSize);
    t.Field("mainCamera", &CameraScaler::mainCamera);
});

}  // namespace game
