#pragma once
// Keeps the visible width of a 9:16 screen on narrower screens by growing the orthographic
// camera's size; wider screens keep the size the scene set.

#include "engine/core/component.h"
#include "engine/render/camera.h"

namespace game {

class CameraScaler : public engine::Component {
  public:
    float baseSize = 6.4f;
    engine::Ref<engine::Camera> mainCamera;

    void OnCreate() override;

  private:
    void Refresh();
};

}  // namespace game
