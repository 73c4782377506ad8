/*
 * Moves the camera by random offsets measured from a rest pose. Each public call resolves the
 * camera once and hands it to a new Shaking routine, which keeps its own rest values and elapsed
 * time, so shakes share no state but the camera itself. The two operations registered at the end
 * let content start shakes.
 */
#include "game/components/camera_shake.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace game {

// The error is logged on every call rather than once, since this runs per requested shake and not
// per frame. On null the callers start no routine.
engine::Transform* CameraShake::Camera() const {
    engine::Transform* camera = cameraTransform.Get();
    if (!camera)
        engine::log::Error("CameraShake on '" + Owner().HierarchyPath() + "' has no cameraTransform");
    return camera;
}

void CameraShake::ShakePosition(float duration, float magnitude) {
    if (engine::Transform* camera = Camera())
        StartRoutine(Shaking(camera, duration, magnitude, Kind::Position));
}

void CameraShake::ShakeRotation(float duration, float magnitude) {
    if (engine::Transform* camera = Camera()) StartRoutine(Shaking(camera, duration, magnitude, Kind::Roll));
}

// The camera comes in as a reference rather than a raw pointer because the routine outlives the
// call, and the object may be destroyed while it waits.
engine::Routine CameraShake::Shaking(engine::Ref<engine::Transform> camera, float duration, float magnitude,
                                     Kind kind) {
    // Only what this shake moves is remembered and put back: a shake of the other kind may run too.
    const engine::Vec3 restPosition = camera->LocalPosition();
    const engine::Quat restRotation = camera->LocalRotation();
    float elapsed = 0;
    while (elapsed < duration) {
        if (kind == Kind::Position) {
            float x = engine::Random::Range(-1.0f, 1.0f) * magnitude;
            float y = engine::Random::Range(-1.0f, 1.0f) * magnitude;
            // Offsets start from the rest position, not the current one, so they do not pile up
            // into a drift.
            camera->SetLocalPosition(restPosition + engine::Vec3{x, y, 0});
        } else {
            float roll = engine::Random::Range(-1.0f, 1.0f) * magnitude;
            camera->SetLocalRotation(restRotation * engine::Quat::AngleAxis(roll, {0, 0, 1}));
        }
        // The frame is counted before the wait. With a duration of 0.1 and frames of 0.04, offsets
        // are set at 0, 0.04 and 0.08; at 0.12 the loop ends and the rest value returns.
        elapsed += engine::Time::Delta();
        co_await engine::NextFrame();
        // Once the camera is gone there is nothing to put back, so the restoring code below is
        // skipped.
        if (!camera) co_return;
    }
    if (kind == Kind::Position)
        camera->SetLocalPosition(restPosition);
    else
        camera->SetLocalRotation(restRotation);
}

static engine::TypeRegistration<CameraShake> registration("CameraShake", [](auto& t) {
    t.Describe("Shakes a camera's position or roll for a while; a callback list starts a shake with its "
               "duration and magnitude.");
    t.Field("cameraTransform", &CameraShake::cameraTransform);
    t.Op("ShakePosition", &CameraShake::ShakePosition);
    t.Op("ShakeRotation", &CameraShake::ShakeRotation);
});

}  // namespace game
