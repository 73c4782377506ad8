#pragma once
// Moves a camera against the finger (or the mouse) while it drags over the world: a drag starts
// with a press that is not on the UI and ends with the release; each frame the camera moves by
// the pointer's movement in pixels × -speed × the frame time, held within the bounds. A drag that
// would start on the UI never begins, even once the finger has left the UI.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
class UIEventSystem;
}  // namespace engine

namespace game {

class CameraSwipe : public engine::Component {
  public:
    float speed = 0.5f;
    engine::Vec2 maxBounds;
    engine::Vec2 minBounds;
    engine::Ref<engine::Transform> cameraTransform;
    bool isDragging = false;
    engine::Vec2 previousPosition;

    void OnCreate() override;
    void OnUpdate() override;

  private:
    bool OverUI(engine::Vec2 screenPoint) const;
    void BeginDrag(engine::Vec2 at);

    engine::UIEventSystem* currentEventSystem = nullptr;  // the engine's, which outlives the component
    bool reportedMissing = false;
};

}  // namespace game
