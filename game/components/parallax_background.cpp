/*
 * Advances a texture offset by elapsed time rather than by a fixed step, so the scrolling speed
 * does not depend on the frame rate.
 */
#include "game/components/parallax_background.h"

#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/ui/ui_graphic.h"
#include "game/components/required_reference.h"

namespace game {

void ParallaxBackground::OnUpdate() {
    // At speed 1 a frame of 0.02 s adds 0.02, one whole picture per second.
    if (engine::UIImage* shown = Required(image, *this, "image", reportedMissing))
        shown->textureOffset += speed * engine::Time::Delta();
}

static engine::TypeRegistration<ParallaxBackground> registration("ParallaxBackground", [](auto& t) {
    t.Describe("Scrolls a UI image's picture on and on at its speed.");
    t.Field("image", &ParallaxBackground::image);
    t.Field("speed", &ParallaxBackground::speed);
});

}  // namespace game
