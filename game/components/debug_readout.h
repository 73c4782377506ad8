#pragma once
// An on-screen debug read-out: a routine started with the component measures a value, waits
// `wait` seconds of game time and measures again, for ever; every drawn frame shows the last
// value as an immediate-mode label in opaque black bold type of `size` pixels inside `rect`
// (laid out from the screen's top-left corner), at drawing depth 2. Drawing a label allocates
// nothing: its text is short enough to live inside the label.

#include <cstddef>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/render/labels.h"

namespace game {

// A rectangle of screen pixels measured from the top-left corner, x to the right and y down.
struct GuiRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class DebugReadout : public engine::Component, public engine::LabelSource {
  public:
    int32_t size = 25;
    GuiRect rect;
    float wait = 1;

    void OnStart() override;
    void OnDrawLabels(engine::LabelList& labels) override;

    static constexpr int kLabelDepth = 2;

  protected:
    DebugReadout(GuiRect at, float waitSeconds) : rect(at), wait(waitSeconds) {}
    virtual void Measure() = 0;
    // Writes the label's text (with its terminating zero) into `text`.
    virtual void Format(char* text, size_t capacity) const = 0;

  private:
    engine::Routine Measuring();
};

// The frame rate: 1 / the last frame's unscaled duration, twice a second ("FPS: 60").
class FPSCounter : public DebugReadout {
  public:
    FPSCounter() : DebugReadout({5, 5, 200, 50}, 0.5f) {}
    float fps = 0;

  protected:
    void Measure() override;
    void Format(char* text, size_t capacity) const override;
};

// The heap memory in use, in megabytes, once a second ("RAM: 123.4 MB").
class MemoryUsageCounter : public DebugReadout {
  public:
    MemoryUsageCounter() : DebugReadout({5, 35, 200, 50}, 1) {}
    float memoryUsage = 0;

  protected:
    void Measure() override;
    void Format(char* text, size_t capacity) const override;
};

}  // namespace game
