#pragma once
// Zooms an orthographic camera with the scroll wheel or by pinching two fingers: the camera's
// size drops by the scroll amount, or by the change of the fingers' distance in pixels since the
// last frame × `modifier`, held within [min, max]. Spreading the fingers (or scrolling up) zooms in.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
}

namespace game {

class CameraZoom : public engine::Component {
  public:
    engine::Ref<engine::Camera> myCamera;
    float min = 1;
    float max = 8;
    float modifier = 0.01f;

    // Switch the zooming on and off.
    void Enable() { SetEnabled(true); }
    void Disable() { SetEnabled(false); }

    void OnUpdate() override;

  private:
    bool reportedMissing = false;
};

}  // namespace game
