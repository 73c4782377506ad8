/*
 * Turns pointer travel into camera movement in two steps per update. The first settles whether a
 * drag is on, from the touches if there are any and from the primary button otherwise. The second
 * moves the camera by the distance between the pointer and previousPosition, then stores the
 * pointer for the next frame.
 */
#include "game/components/camera_swipe.h"

#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/ui/ui_event_system.h"
#include "game/common/utils/primitive_extensions.h"
#include "game/components/required_reference.h"

namespace game {

void CameraSwipe::OnCreate() {
    currentEventSystem = engine::UIEventSystem::Current();
}

bool CameraSwipe::OverUI(engine::Vec2 screenPoint) const {
    // With no event system at creation, no point counts as being over the UI.
    return currentEventSystem && currentEventSystem->IsPointerOverUI(screenPoint);
}

void CameraSwipe::BeginDrag(engine::Vec2 at) {
    isDragging = true;
    // Starting from the current pointer makes the travel zero in the drag's first frame, so the
    // camera does not jump from where an earlier drag ended.
    previousPosition = at;
}

void CameraSwipe::OnUpdate() {
    const engine::Vec2 pointer = engine::input::PointerPosition().XY();
    const auto& touches = engine::input::Touches();
    if (touches.empty()) {
        if (engine::input::PrimaryPressed() && !OverUI(pointer)) BeginDrag(pointer);
        if (engine::input::PrimaryReleased()) isDragging = false;
    } else {
        const engine::Touch& first = touches.front();
        // The UI test uses the touch's own position, but the drag starts from `pointer`, the same
        // source the later subtraction uses.
        if (first.phase == engine::TouchPhase::Began && !OverUI(first.position)) BeginDrag(pointer);
        if (first.phase == engine::TouchPhase::Ended || first.phase == engine::TouchPhase::Canceled)
            isDragging = false;
    }
    // A release is handled before this test, so the movement of the release frame is not applied.
    if (!isDragging) return;
    engine::Transform* camera = Required(cameraTransform, *this, "cameraTransform", reportedMissing);
    if (!camera) return;
    engine::Vec3 p = camera->Position();
    // At speed 0.5 and a frame of 0.02 s the factor is -0.01: a pointer moved 100 pixels right
    // shifts the camera 1 unit left.
    engine::Vec2 moved = (pointer - previousPosition) * (-speed * engine::Time::Delta());
    camera->SetPosition({PrimitiveExtensions::Clamp(p.x + moved.x, minBounds.x, maxBounds.x),
                         PrimitiveExtensions::Clamp(p.y + moved.y, minBounds.y, maxBounds.y), p.z});
    previousPosition = pointer;
}

static engine::TypeRegistration<CameraSwipe> registration("CameraSwipe", [](auto& t) {
    t.Describe("Moves a camera against the finger while it drags over the world (not over the UI), within "
               "bounds.");
    t.Field("speed", &CameraSwipe::speed);
    t.Field("maxBounds", &CameraSwipe::maxBounds);
    t.Field("minBounds", &CameraSwipe::minBounds);
    t.Field("cameraTransform", &CameraSwipe::cameraTransform);
});

}  // namespace game
