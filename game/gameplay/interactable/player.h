#pragma once
// game/gameplay/interactable: what the player acts on: items that are tapped, dragged onto
// receivers, assembled and collected, the win conditions they count towards, the pointer input
// that drives them (below) and the scene's RoutineHost that their routines run on.
//
// Turns the pointer into game actions, once per frame while it is switched on: a press picks
// the topmost item under the pointer and taps it or starts dragging it, holding moves the
// dragged item, a release drops it on a receiver that accepts it or sends it back. The pointer
// is ignored while a popup is open. Ray casts happen only in the frames of a press or release.
// A tap on a clickable and the start of a drag restart the hint button's idle countdown.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"

namespace game {

class ButtonHint;
class Draggable;
class ISorting;

class Player : public engine::Component {
  public:
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<ButtonHint> buttonHint;

    bool IsDragging() const { return isDragging; }
    Draggable* DragTarget() const;
    // The item that a press at this screen point picks: the topmost under it, or null.
    ISorting* TopAt(engine::Vec3 screenPoint);

    void OnUpdate() override;
    // A drag stops where it is; the item goes back to its own sorting orders.
    void OnDisable() override;

  private:
    // True when it tapped a clickable or started a drag.
    bool Press(engine::Vec3 pointer);
    void Release(engine::Vec3 pointer);
    const std::vector<engine::RaycastHit2D>& Raycast(engine::Vec3 mousePosition);
    // The one item on top: the highest sorting order, the earliest hit among equals.
    ISorting* GetTop(const std::vector<engine::RaycastHit2D>& hits) const;
    // Every item component of the topmost hit object, in their order on the object.
    const std::vector<ISorting*>& GetTops(const std::vector<engine::RaycastHit2D>& hits);
    bool PointerInWorld(engine::Vec3 pointer, engine::Vec3& world) const;

    bool isDragging = false;
    engine::Vec3 dragOffset;
    engine::Ref<Draggable> dragTarget;
    // Kept between presses so that picking does not allocate.
    std::vector<engine::RaycastHit2D> hits;
    std::vector<ISorting*> tops;
    std::vector<ISorting*> candidates;
};

}  // namespace game
