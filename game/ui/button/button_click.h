#pragma once
// Click feedback of a button: the click sound and a short press of its rectangle. The press is
// one tween made on the first click and restarted on every later one, so presses never stack
// and a click after the first allocates nothing.
//
// Content: { "type": "ButtonClick", "config": "resources/ButtonClickConfig.json" }, with the
// button's click list calling { "target": ".", "call": "ButtonClick.OnClick" }.

#include <memory>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_rect.h"
#include "game/ui/button/button_click_config.h"

namespace game {

class ButtonClick : public engine::Component {
  public:
    bool playSound = true;
    bool playAnimation = true;
    // What is pressed; its own rectangle when content leaves it empty.
    engine::Ref<engine::UIRect> rt;
    std::shared_ptr<ButtonClickConfig> config;

    void OnClick();

    void OnValidate() override;

  private:
    void Press();

    engine::Tween tween;
    // The scale the press starts from and returns to, taken at the first animated click.
    std::optional<engine::Vec3> restScale;
};

}  // namespace game
