#include "game/ui/base/popup_with_close_animation.h"

#include "engine/core/reflect.h"

namespace game {

static engine::TypeRegistration<PopupWithCloseAnimation> registration("PopupWithCloseAnimation", [](auto& t) {
    t.template Base<PopupBase>();
    t.Abstract();
    t.Field("closeAnimationGroup", &PopupWithCloseAnimation::closeAnimationGroup);
});

}  // namespace game
