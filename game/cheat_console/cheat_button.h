#pragma once
// The cheat console's button: dragged anywhere, it snaps back to the nearest screen edge, 10
// units inside it, in about a tenth of a second of real time; a tap (press and release without a
// drag) runs OnClick. When the console hides its button, the button fades out half a second after
// it is placed or used, and stays where it is, so it can be tapped or dragged while transparent; a
// drag makes it opaque again.
//
// Content: { "type": "CheatButton", "myTransform": "Button", "canvasTransform": ".",
//            "canvasGroup": "Button", "cheatConsole": ".",
//            "OnClick": [ { "target": ".", "call": "CheatConsole.OpenCheatPanel" } ] }
// The button's rectangle is anchored at the canvas's centre.

#include "engine/core/callback_list.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"

namespace game {

class CheatConsole;

class CheatButton : public engine::Component,
                    public engine::PointerDownReceiver,
                    public engine::PointerUpReceiver,
                    public engine::DragReceiver {
  public:
    engine::Ref<engine::UIRect> myTransform;
    // The canvas, whose size bounds the button.
    engine::Ref<engine::UIRect> canvasTransform;
    // The button's opacity.
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<CheatConsole> cheatConsole;
    engine::CallbackList<> OnClick;

    // The margin kept from the edge the button snaps to, in canvas units.
    static constexpr float kEdgeMargin = 10;

    // Where a button of `buttonSize` dropped at `position` (anchored at the centre of a canvas of
    // `canvasSize`) comes to rest: on the nearest edge, the side edges winning a tie, and pulled
    // inside the other axis's limits when it was dropped beyond them.
    static engine::Vec2 SnapTarget(engine::Vec2 position, engine::Vec2 canvasSize, engine::Vec2 buttonSize);

    bool IsDragging() const { return isDragging; }
    // Opaque again, and the fade starts over.
    void ShowButtonTemporarily();

    void OnCreate() override;
    // Needed so that the release arrives here; a press alone does nothing.
    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;
    void OnDragBegin(const engine::PointerEventData& e) override;
    void OnDrag(const engine::PointerEventData& e) override;
    void OnDragEnd(const engine::PointerEventData& e) override;

  private:
    bool HidesButton() const;
    void SetOpacity(float alpha);
    void PlaceAt(engine::Vec2 screenPoint);
    void SnapToEdge();
    engine::Routine Moving(engine::Vec2 target);
    engine::Routine Fading();

    bool isDragging = false;
    engine::RoutineHandle moveRoutine;
    engine::RoutineHandle fadeRoutine;
    // Made once; every fade awaits it again.
    engine::WaitSeconds wait0P5{0.5f};
};

}  // namespace game
