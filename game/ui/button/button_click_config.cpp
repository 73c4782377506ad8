/*
 * Registers the press settings that buttons share and, once they have been read, holds Duration
 * and Scale between MinValue and MaxValue, with a warning for each value it changes. Curve is not
 * checked.
 */
#include "game/ui/button/button_click_config.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace game {

namespace {
void HoldInRange(float& value, const char* name, const std::string& path) {
    float held = std::clamp(value, ButtonClickConfig::MinValue, ButtonClickConfig::MaxValue);
    // Clamping returns a value within the limits unchanged, so exact equality is enough to tell
    // that nothing was held.
    if (held == value) return;
    // The range is written out in the text, so it must change together with MinValue and MaxValue.
    engine::log::Warning(std::string("ButtonClickConfig ") + path + ": " + name + " " +
                         std::to_string(value) + " is outside 0.01 to 1; using " + std::to_string(held));
    value = held;
}
}  // namespace

void ButtonClickConfig::AfterRead() {
    HoldInRange(Duration, "Duration", Path());
    HoldInRange(Scale, "Scale", Path());
}

static engine::TypeRegistration<ButtonClickConfig> registration("ButtonClickConfig", [](auto& t) {
    t.Describe("The press animation that buttons share: its length, how far it scales and the curve it "
               "follows.");
    t.Field("Duration", &ButtonClickConfig::Duration);
    t.Field("Scale", &ButtonClickConfig::Scale);
    t.Field("Curve", &ButtonClickConfig::Curve);
    t.AfterRead(&ButtonClickConfig::AfterRead);
});

}  // namespace game
