#pragma once
// A popup that declares a closing animation. Its Close does nothing; no popup of the game is of
// this kind yet.

#include "engine/core/object.h"
#include "game/ui/base/popup_base.h"

namespace game {

class PopupWithCloseAnimation : public PopupBase {
  public:
    engine::Ref<AnimationGroup> closeAnimationGroup;

    void Close() override {}

  protected:
    PopupWithCloseAnimation() = default;
};

}  // namespace game
