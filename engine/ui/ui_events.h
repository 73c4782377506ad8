#pragma once
// Pointer events of the UI. The UI event system (engine/ui/ui_event_system.h) finds the element under
// the pointer and hands each event to the nearest object, from that element up through its
// parents, that has a component receiving it; every such component of that object gets it.
//
//   down   on press, to the receiver of pointer-down above the pressed element
//   up     on release, to the object that took the press
//   click  on release, when the press and the release fall on the same click receiver
//   drag   begin once the pointer has moved far enough while held, then on every move, end on
//          release; to the drag receiver above the pressed element. A drag taken by another
//          object than the press (a list under a button) ends the press: no click follows.

#include "engine/core/math.h"

namespace engine {

class SceneObject;

struct PointerEventData {
    Vec2 position;       // screen pixels, origin bottom-left
    Vec2 pressPosition;  // where the press began
    Vec2 delta;          // movement since the previous event of this press
    int pointerId = 0;
    bool dragging = false;
};

class PointerDownReceiver {
  public:
    virtual ~PointerDownReceiver() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class PointerUpReceiver {
  public:
    virtual ~PointerUpReceiver() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};

class ClickReceiver {
  public:
    virtual ~ClickReceiver() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

class DragReceiver {
  public:
    virtual ~DragReceiver() = default;
    virtual void OnDragBegin(const PointerEventData& e) = 0;
    virtual void OnDrag(const PointerEventData& e) = 0;
    virtual void OnDragEnd(const PointerEventData& e) = 0;
};

}  // namespace engine
