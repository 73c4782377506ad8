#pragma once
// The home screen's play button: labelled with the selected level, it loads the game scene.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_text.h"

namespace game {

class ButtonPlay : public engine::Component {
  public:
    engine::Ref<engine::UIText> levelTmp;

    // "Level N", N the record's selected level counted from 1.
    void Init();
    void OnClick();
};

}  // namespace game
