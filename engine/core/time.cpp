/*
 * Advances the frame clock and exposes the current runtime's clock as free functions. BeginFrame
 * picks one step, fixed or measured, and derives the scaled and unscaled times from it. Sums are
 * kept as doubles and mostly narrowed to float only when game code reads them.
 */
#include "engine/core/time.h"

#include <algorithm>

#include "engine/core/runtime.h"

namespace engine {

Clock::Clock(Mode mode, double fixedStep) : mode_(mode), fixedStep_(fixedStep) {
    start_ = last_ = std::chrono::steady_clock::now();
}

void Clock::BeginFrame() {
    double step;
    if (mode_ == Mode::FixedStep) {
        step = fixedStep_;
        fixedRealtime_ += step;
    } else {
        auto now = std::chrono::steady_clock::now();
        step = std::chrono::duration<double>(now - last_).count();
        // Stores the true time, not the clamped one, so time beyond the cap is dropped: after a 2
        // s stall this step is 1/3 s and the next is measured from here.
        last_ = now;
        step = std::clamp(step, 0.0, kMaxDelta);
    }
    ++frameCount_;
    unscaledDelta_ = step;
    // The scale in force now applies to the whole frame: at scale 0.5 a 1/60 s step adds 1/120 s
    // to scaled time and 1/60 s to unscaled time.
    delta_ = step * scale_;
    unscaledTime_ += unscaledDelta_;
    time_ += delta_;
}

double Clock::Realtime() const {
    // Fixed-step time moves only in BeginFrame; the wall clock below is not clamped and also moves
    // within a frame.
    if (mode_ == Mode::FixedStep) return fixedRealtime_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

namespace Time {
// Runtime::Current() aborts the process when no runtime is alive, so these functions need one.
static Clock& C() { return Runtime::Current().GetClock(); }
float Delta() { return static_cast<float>(C().Delta()); }
float UnscaledDelta() { return static_cast<float>(C().UnscaledDelta()); }
float Now() { return static_cast<float>(C().Now()); }
float UnscaledNow() { return static_cast<float>(C().UnscaledNow()); }
float Realtime() { return static_cast<float>(C().Realtime()); }
double RealtimeExact() { return C().Realtime(); }
bool IsFixedStep() { return C().GetMode() == Clock::Mode::FixedStep; }
float Scale() { return static_cast<float>(C().Scale()); }
void SetScale(float scale) { C().SetScale(scale); }
int64_t FrameCount() { return C().FrameCount(); }
int TargetFrameRate() { return C().TargetFrameRate(); }
void SetTargetFrameRate(int fps) { C().SetTargetFrameRate(fps); }
}  // namespace Time

}  // namespace engine
