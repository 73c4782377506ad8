/*
 * Works in the late update, so it reads the positions that the frame's ordinary updates left
 * behind. It takes the vector from the object to the camera, or its reverse, and has LookRotation
 * turn it into a rotation with the default up axis.
 */
#include "game/components/look_at_camera.h"

#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "game/common/utils/vector_utils.h"
#include "game/components/required_reference.h"

namespace game {

void LookAtCamera::OnValidate() {
    // Only an empty reference is filled in, so a transform chosen in content is kept.
    if (!myTransform) myTransform = &GetTransform();
}

void LookAtCamera::OnLateUpdate() {
    // Both lookups share one flag: if both references are absent, only this one is logged.
    engine::Transform* self = Required(myTransform, *this, "myTransform", reportedMissing);
    engine::Transform* camera = Required(cameraTransform, *this, "cameraTransform", reportedMissing);
    if (!self || !camera) return;
    engine::Vec3 position = self->Position();
    engine::Vec3 forward = camera->Position() - position;
    if (mode == Mode::LookAtInverted) {
        // With the object at z = 5 and the camera at z = -10 this is (0, 0, 15), so the object
        // faces along +z.
        direction = position - camera->Position();
        // Facing the point position + direction is facing along direction.
        forward = direction;
    }
    // At the camera's own position there is nothing to face: the rotation stays.
    if (forward.Normalized() == engine::Vec3{}) return;
    self->SetRotation(VectorUtils::LookRotation(forward));
}

static engine::EnumRegistration<LookAtCamera::Mode> modeEnum("LookAtCamera.Mode",
                                                             {{"LookAt", 0}, {"LookAtInverted", 1}},
    "Whether an object faces the camera or turns its back to it.");

static engine::TypeRegistration<LookAtCamera> registration("LookAtCamera", [](auto& t) {
    t.Describe("Turns its object towards the camera every frame.");
    t.Field("myTransform", &LookAtCamera::myTransform);
    t.Field("cameraTransform", &LookAtCamera::cameraTransform);
    t.Field("mode", &LookAtCamera::mode);
});

}  // namespace game
