/*
 * Starts linear opacity tweens for one sprite renderer or for a list of them, both through one
 * helper. Happen starts the tweens and does not wait for them, so a sequence goes on after the
 * next result's interval: with the defaults, 0.25 s into a 0.5 s fade.
 */
#include "game/gameplay/result/fade_results.h"

#include "engine/core/log.h"
#include "game/common/extensions/renderer_extensions.h"

namespace game {

namespace {

void Fade(const engine::Ref<engine::SpriteRenderer>& sr, float from, float to, float duration) {
    // Checked per renderer, so an empty entry in a list is logged and the remaining renderers
    // still fade.
    if (!sr) {
        engine::log::Error("A fade result has no sprite renderer to fade");
        return;
    }
    RendererExtensions::DoFade(*sr, from, to, duration).SetEase(engine::Ease::Linear);
}

// The two types share these members by name only, not through a common base, so a template
// describes them for both.
template <class T>
void DescribeFade(engine::TypeBuilder<T>& t) {
    t.template Base<Result>();
    t.Field("duration", &T::duration);
    t.Field("from", &T::from);
    t.Field("to", &T::to);
}

}  // namespace

void FadeSpriteRenderer::Happen() {
    Fade(spriteRenderer, from, to, duration);
}

void FadeSpriteRenderers::Happen() {
    for (const auto& sr : spriteRenderers) Fade(sr, from, to, duration);
}

static engine::TypeRegistration<FadeSpriteRenderer> fadeOne("FadeSpriteRenderer", [](auto& t) {
    t.Describe("A result that fades a sprite renderer from one opacity to another.");
    DescribeFade(t);
    t.Field("spriteRenderer", &FadeSpriteRenderer::spriteRenderer);
});

static engine::TypeRegistration<FadeSpriteRenderers> fadeMany("FadeSpriteRenderers", [](auto& t) {
    t.Describe("A result that fades several sprite renderers at once.");
    DescribeFade(t);
    t.Field("spriteRenderers", &FadeSpriteRenderers::spriteRenderers);
});

}  // namespace game
