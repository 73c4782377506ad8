/*
 * Separates measuring from drawing: the Measuring routine calls the derived class's Measure at
 * intervals, and OnDrawLabels calls its Format on whatever value was stored last. A derived class
 * supplies those two methods and passes its place and interval to the base constructor. The
 * registrations at the end expose the settings and the measured values by name.
 */
#include "game/components/debug_readout.h"

#include <cmath>
#include <cstdio>

#include "engine/core/reflect.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/device/device.h"

namespace game {

void DebugReadout::OnStart() {
    StartRoutine(Measuring());
}

engine::Routine DebugReadout::Measuring() {
    for (;;) {
        Measure();
        // `wait` is read anew in each round, so a changed value takes effect from the next wait
        // on.
        co_await engine::WaitSeconds(wait);
    }
}

void DebugReadout::OnDrawLabels(engine::LabelList& labels) {
    // Format gets the capacity because a large float printed in full can need more than 32
    // characters; snprintf then cuts the text and still ends it with a zero.
    char text[32];
    Format(text, sizeof text);
    const float screenHeight =
        static_cast<float>(engine::Runtime::Current().Get<engine::Device>().ScreenHeight());
    engine::Label label;
    // The height is read at each draw, so the label keeps its distance from the top edge when the
    // screen size changes.
    label.rect = engine::Rect2::FromTopLeft(rect.x, rect.y, rect.width, rect.height, screenHeight);
    label.text = text;
    label.fontSize = static_cast<float>(size);
    label.color = engine::Color::Black();
    label.style = engine::FontStyle::Bold;
    label.depth = kLabelDepth;
    labels.Add(std::move(label));
}

void FPSCounter::Measure() {
    // Unscaled time keeps the figure true while game time is slowed. A frame of 0.02 s gives 50; a
    // zero duration gives 0 instead of a division by zero.
    float delta = engine::Time::UnscaledDelta();
    fps = delta > 0 ? 1 / delta : 0;
}

void FPSCounter::Format(char* text, size_t capacity) const {
    // "%.0f" rounds halves to the even whole number, and takes any float without overflow.
    std::snprintf(text, capacity, "FPS: %.0f", static_cast<double>(fps));
}

void MemoryUsageCounter::Measure() {
    // An exponent of -20 divides by 2^20 = 1,048,576, so 157,286,400 bytes become 150. The
    // division is done in double and narrowed to float only at the end.
    memoryUsage = static_cast<float>(std::ldexp(static_cast<double>(engine::Device::HeapInUse()), -20));
}

void MemoryUsageCounter::Format(char* text, size_t capacity) const {
    std::snprintf(text, capacity, "RAM: %.1f MB", static_cast<double>(memoryUsage));
}

static engine::TypeRegistration<GuiRect> rectType("GuiRect", [](auto& t) {
    t.Describe("A rectangle of screen pixels from the top-left corner, x to the right and y down.");
    t.Field("x", &GuiRect::x);
    t.Field("y", &GuiRect::y);
    t.Field("width", &GuiRect::width);
    t.Field("height", &GuiRect::height);
});

// Static objects in one source file are initialised from top to bottom, so GuiRect is registered
// before this type, and this type before the two that name it as their base.
static engine::TypeRegistration<DebugReadout> readoutType("DebugReadout", [](auto& t) {
    t.Describe("The base of the on-screen debug read-outs: a value measured again and again and shown as a "
               "label.");
    t.Field("size", &DebugReadout::size);
    t.Field("rect", &DebugReadout::rect);
    t.Field("wait", &DebugReadout::wait);
});

static engine::TypeRegistration<FPSCounter> fpsType("FPSCounter", [](auto& t) {
    t.Describe("An on-screen read-out of the frame rate, twice a second.");
    t.template Base<DebugReadout>();
    t.Field("fps", &FPSCounter::fps);
});

static engine::TypeRegistration<MemoryUsageCounter> memoryType("MemoryUsageCounter", [](auto& t) {
    t.Describe("An on-screen read-out of the memory in use, once a second.");
    t.template Base<DebugReadout>();
    t.Field("memoryUsage", &MemoryUsageCounter::memoryUsage);
});

}  // namespace game
