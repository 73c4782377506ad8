#pragma once
// Opacity of sprite renderers: set the alpha alone, or fade it with a tween.

#include "engine/render/sprite.h"
#include "engine/tween/tween.h"

namespace game::RendererExtensions {

// Sets the colour's alpha, keeping red, green and blue; an alpha outside 0..1 (or NaN) is ignored.
void ChangeAlpha(engine::SpriteRenderer& sr, float alpha);

// A tween of the alpha from `from` to `to` over `duration` seconds, every step written through
// ChangeAlpha (so an overshooting ease holds the last alpha in range). The caller sets its ease.
engine::Tween DoFade(engine::SpriteRenderer& sr, float from, float to, float duration);

}  // namespace game::RendererExtensions
