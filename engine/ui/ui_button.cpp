/*
 * Runs the click list and keeps the target graphic's tint in step with the button's state. Pointer
 * events change only pressed_; UpdateTint works the tint out from it and IsInteractable. It also
 * runs on every late update, so a canvas group changing above shows without an event.
 */
#include "engine/ui/ui_button.h"

#include "engine/core/reflect.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

void UIButton::SetInteractable(bool on) {
    interactable = on;
    if (!on) pressed_ = false;
    UpdateTint();
}

bool UIButton::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && GroupEffectOf(Owner()).interactable;
}

void UIButton::Click() {
    // Checked again here, so a button disabled between press and release runs nothing.
    if (IsInteractable()) onClick.Invoke();
}

void UIButton::OnPointerDown(const PointerEventData&) {
    pressed_ = IsInteractable();
    UpdateTint();
}

void UIButton::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    UpdateTint();
}

void UIButton::OnPointerClick(const PointerEventData&) {
    Click();
}

void UIButton::OnValidate() {
    if (!targetGraphic) targetGraphic = GetComponent<UIGraphic>();
}

void UIButton::OnCreate() {
    OnValidate();
}

void UIButton::OnDisable() {
    pressed_ = false;
    // Set directly, because UpdateTint would choose disabledTint for a button that is no longer
    // enabled.
    if (UIGraphic* g = targetGraphic.Get()) g->tint = Color::White();
}

void UIButton::UpdateTint() {
    UIGraphic* g = targetGraphic.Get();
    if (!g) return;
    // Not being interactable wins over being pressed.
    g->tint = !IsInteractable() ? disabledTint : pressed_ ? pressedTint : Color::White();
}

static TypeRegistration<UIButton> registration("UIButton", [](auto& t) {
    t.Describe("A button: a tap on it runs its click list while it is interactable.");
    t.Field("interactable", &UIButton::interactable);
    t.Field("pressedTint", &UIButton::pressedTint);
    t.Field("disabledTint", &UIButton::disabledTint);
    t.Field("targetGraphic", &UIButton::targetGraphic);
    t.Field("onClick", &UIButton::onClick);
    t.Op("SetInteractable", &UIButton::SetInteractable);
    t.Op("Click", &UIButton::Click);
});

}  // namespace engine
