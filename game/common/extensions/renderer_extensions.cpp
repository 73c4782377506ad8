#include "game/common/extensions/renderer_extensions.h"

namespace game::RendererExtensions {

void ChangeAlpha(engine::SpriteRenderer& sr, float alpha) {
    if (!(alpha >= 0 && alpha <= 1)) return;  // written so that NaN is ignored too
    sr.color.a = alpha;
}

engine::Tween DoFade(engine::SpriteRenderer& sr, float from, float to, float duration) {
    engine::Ref<engine::SpriteRenderer> target(&sr);
    return engine::TweenFloat(
        &sr, [from] { return from; },
        [target](float value) {
            if (engine::SpriteRenderer* r = target.Get()) ChangeAlpha(*r, value);
        },
        to, duration);
}

}  // namespace game::RendererExtensions
