/*
 * Fits an orthographic camera to the screen's aspect ratio. OnCreate notes the scene's own camera
 * size before the first Refresh can overwrite it, and OnUpdate calls Refresh only when the
 * screen's pixel size differs from the last one fitted.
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
    if (const engine::Camera* camera = mainCamera.Get()) sceneSize = camera->OrthographicSize();
    Refresh();
}

void CameraScaler::OnUpdate() {
    const engine::Device& device = engine::Engine::Current().GetDevice();
    if (device.ScreenWidth() != fittedWidth || device.ScreenHeight() != fittedHeight) Refresh();
}

void CameraScaler::Refresh() {
    const engine::Device& device = engine::Engine::Current().GetDevice();
    // Noted before the checks below, so a missing camera is logged once per screen size and not on
    // every update.
    fittedWidth = device.ScreenWidth();
    fittedHeight = device.ScreenHeight();
    if (fittedHeight <= 0) return;
    engine::Camera* camera = mainCamera.Get();
    if (!camera) {
        engine::log::Error("CameraScaler '" + Name() + "' has no camera to scale");
        return;
    }
    // A 1080 by 2400 screen has aspect 0.45, so a baseSize of 6.4 grows to 6.4 * 0.5625 / 0.45 =
    // 8. Half the visible width stays 3.6, as at 9:16.
    float aspect = static_cast<float>(fittedWidth) / static_cast<float>(fittedHeight);
    // A screen that was narrower and is not any more gets the scene's own size back.
    camera->SetOrthographicSize(aspect < kPortraitAspect ? baseSize * kPortraitAspect / aspect : sceneSize);
}

static engine::TypeRegistration<CameraScaler> registration("CameraScaler", [](auto& t) {
    t.Describe("Grows the camera on screens narrower than 9:16, so that the level's whole width stays in "
               "view.");
    t.Field("baseSize", &CameraScaler::baseSize);
    t.Field("mainCamera", &CameraScaler::mainCamera);
});

}  // namespace game
