#pragma once
// The UI's share of pointer input: once per frame (order 150, after input) it lays the canvases
// out, finds the topmost UI graphic under the pointer that catches it, and sends the pointer
// events of engine/ui/ui_events.h. Graphics catch the pointer when they accept it, are active and
// enabled, lie under it, and every canvas group above them blocks the pointer; the topmost is the
// one drawn last.
//
// Game code asks IsPointerOverUI() (for example to leave a press that lands on a button to the
// button), and tests or tools may feed pointer samples straight to Process().

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_events.h"

namespace engine {

class Component;
class SceneObject;
class UIGraphic;
class World;

// One frame of the primary pointer (the mouse, or the first finger).
struct PointerSample {
    Vec2 position;          // screen pixels, origin bottom-left
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
    bool held = false;      // is down (after this frame's changes)
    bool present = true;    // a pointer exists at all (a finger on the glass, or a mouse)
    int pointerId = 0;
};

class UIEventSystem final : public EngineSystem {
  public:
    explicit UIEventSystem(Runtime& runtime) : runtime_(runtime) {}

    // The current engine's event system (null when it has none).
    static UIEventSystem* Current();

    // Pixels the pointer moves while held before a drag begins.
    float dragThreshold = 10;

    void BeforeUpdate() override;
    // Handles one frame of the pointer.
    void Process(const PointerSample& sample);

    // The topmost graphic under a screen point that catches the pointer, or null.
    UIGraphic* Raycast(Vec2 screenPoint) const;
    // Whether the pointer (as of this frame) is over a UI graphic that catches it.
    bool IsPointerOverUI() const;
    bool IsPointerOverUI(Vec2 screenPoint) const { return Raycast(screenPoint) != nullptr; }

    // The object that took the current press, and the one a drag went to (null when none).
    SceneObject* PressedObject() const { return press_.Get(); }
    SceneObject* DraggedObject() const { return dragging_ ? drag_.Get() : nullptr; }

  private:
    void Send(SceneObject* target, const PointerEventData& e,
              void (*deliver)(Component&, const PointerEventData&));

    Runtime& runtime_;
    Vec2 position_{};
    bool present_ = false;
    bool over_ = false;
    Ref<SceneObject> press_;  // took pointer down (or, without such a receiver, the click receiver)
    Ref<SceneObject> click_;  // the click receiver above the pressed element
    Ref<SceneObject> drag_;   // the drag receiver above the pressed element
    bool dragging_ = false;
    bool clickEligible_ = false;
    bool down_ = false;
    Vec2 pressPosition_{};
    Vec2 lastPosition_{};
};

}  // namespace engine
