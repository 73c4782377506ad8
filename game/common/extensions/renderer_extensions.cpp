#include "game/common/extensions/renderer_extensions.h"

namespace game::RendererExtensions {

void ChangeAlpha(engine::SpriteRenderer& sr, float alpha) {
    if (!(alpha >= 0 && alpha <= 1)) return;  // written so that NaN is ignored too
    sr.color.a = alpha;
}

engine::Tween DoFade(engine::SpriteRenderer& sr, float from, float to, float duration) {
    // The tween ends when its target goes, before any step: the setter may hold a plain pointer,
    // which std::function keeps without a heap block of its own.
    engine::SpriteRenderer* target = &sr;
    return engine::TweenFloat(
        &sr, [from] { return from; }, [target](float value) { ChangeAlpha(*target, value); }, to, duration);
}

}  // namespace game::RendererExtensions
