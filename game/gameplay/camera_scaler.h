#pragma once
// Keeps the visible width of a 9:16 screen on narrower screens by growing the orthographic
// camera's size; wider screens keep the size the scene set. It fits the camera when it is created
// and again whenever the screen's size changes (a window resized, a phone turned or unfolded).

#include "engine/core/component.h"
#include "engine/render/camera.h"

namespace game {

class CameraScaler : public engine::Component {
  public:
    float baseSize = 6.4f;
    engine::Ref<engine::Camera> mainCamera;

    void OnCreate() override;
    void OnUpdate() override;

  private:
    void Refresh();

    float sceneSize = 0;  // the camera's size as the scene set it, for screens of 9:16 or wider
    int fittedWidth = 0, fittedHeight = 0;
};

}  // namespace game
