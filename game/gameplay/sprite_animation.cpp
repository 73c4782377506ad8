#include "game/gameplay/sprite_animation.h"

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace game {

void SpriteAnimation::OnCreate() {
    spriteRenderer = GetComponent<engine::SpriteRenderer>();
    wait = engine::WaitSeconds(interval);
    if (isPlayOnAwake) Play();
}

void SpriteAnimation::Play() {
    if (!spriteRenderer) {
        engine::log::Error("SpriteAnimation '" + Name() + "' has no sprite renderer to show its frames on");
        return;
    }
    StartRoutine(Animate());
}

// Runs on this component, so it ends before the component goes; the renderer may go first.
engine::Routine SpriteAnimation::Animate() {
    size_t i = 0;
    while (isLooping || i < sprites.size()) {
        engine::SpriteRenderer* sr = spriteRenderer.Get();
        if (!sr) co_return;
        sr->sprite =
            engine::At(sprites, i);  // an empty looping list is an index error, never a division by zero
        size_t next = isLooping ? (i + 1) % sprites.size() : i + 1;
        co_await wait;
        i = next;
    }
}

static engine::TypeRegistration<SpriteAnimation> registration("SpriteAnimation", [](auto& t) {
    t.Describe("Shows a list of sprites one after another on its object's sprite renderer, once or in a "
               "loop.");
    t.Field("isPlayOnAwake", &SpriteAnimation::isPlayOnAwake);
    t.Field("isLooping", &SpriteAnimation::isLooping);
    t.Field("interval", &SpriteAnimation::interval);
    t.Field("sprites", &SpriteAnimation::sprites);
    t.Op("Play", &SpriteAnimation::Play);
});

}  // namespace game
