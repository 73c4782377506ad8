#pragma once
// A button: a click (press and release on it) runs its click list while it is interactable, its
// component enabled and every canvas group above it interactable. Its target graphic (its own
// graphic unless content names another) is tinted while pressed and while not interactable.
//
// Content: { "type": "UIButton", "interactable": true, "pressedTint": [0.8, 0.8, 0.8, 1],
//            "onClick": [ { "target": "Popup", "call": "PopupHint.OnClickClose" } ] }

#include "engine/core/callback_list.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_events.h"

namespace engine {

class UIGraphic;

class UIButton : public Component,
                 public PointerDownReceiver,
                 public PointerUpReceiver,
                 public ClickReceiver {
  public:
    bool interactable = true;
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
    Ref<UIGraphic> targetGraphic;
    CallbackList<> onClick;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool on);
    // Interactable, enabled and active, with every canvas group above interactable.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }
    // Runs the click list as a tap would (nothing when not interactable).
    void Click();

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnValidate() override;
    void OnCreate() override;
    void OnEnable() override { UpdateTint(); }
    void OnDisable() override;
    void OnLateUpdate() override { UpdateTint(); }

  private:
    void UpdateTint();
    bool pressed_ = false;
};

}  // namespace engine
