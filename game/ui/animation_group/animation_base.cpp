/*
 * Supplies the error line that the elements' shared target check logs for an empty reference, and
 * registers the base type with the two timing fields common to the elements.
 */
#include "game/ui/animation_group/animation_base.h"

#include <string>

#include "engine/core/log.h"

namespace game {

void AnimationBase::ReportMissing(const char* what) {
    engine::log::Error(std::string("The animation element has no ") + what);
}

static engine::TypeRegistration<AnimationBase> registration("AnimationBase", [](auto& t) {
    t.Describe("One element of a staged UI animation (an AnimationGroup), its interval after the one "
               "before.");
    t.Field("interval", &AnimationBase::interval);
    t.Field("duration", &AnimationBase::duration);
});

}  // namespace game
