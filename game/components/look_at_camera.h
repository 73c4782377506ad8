#pragma once
// Turns an object towards a camera after each frame's other work: its forward axis (+z) points
// at the camera (LookAt), or straight away from it (LookAtInverted), which shows a flat picture's
// front to a camera that looks along +z.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
}

namespace game {

class LookAtCamera : public engine::Component {
  public:
    enum class Mode : int32_t { LookAt = 0, LookAtInverted = 1 };

    engine::Ref<engine::Transform> myTransform;  // its own unless content names another
    engine::Ref<engine::Transform> cameraTransform;
    Mode mode = Mode::LookAt;
    engine::Vec3 direction;  // working value: from the camera to the object in LookAtInverted

    void OnValidate() override;
    void OnLateUpdate() override;

  private:
    bool reportedMissing = false;
};

}  // namespace game
