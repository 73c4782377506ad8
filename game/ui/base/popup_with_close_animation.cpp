/*
 * Registers an abstract popup type that builds on PopupBase and adds a reference to a second
 * animation group, closeAnimationGroup.
 */
#include "game/ui/base/popup_with_close_animation.h"

#include "engine/core/reflect.h"

namespace game {

static engine::TypeRegistration<PopupWithCloseAnimation> registration("PopupWithCloseAnimation", [](auto& t) {
    t.Describe("A popup that declares a closing animation (no popup of the game uses it yet).");
    t.template Base<PopupBase>();
    t.Abstract();
    t.Field("closeAnimationGroup", &PopupWithCloseAnimation::closeAnimationGroup);
});

}  // namespace game
