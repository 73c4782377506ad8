#pragma once
// Frame time. Headless runs use a fixed step (1/60 s unless set), so that they are
// deterministic; a window uses the wall clock.

#include <chrono>
#include <cstdint>

namespace engine {

class Clock {
public:
    enum class Mode { FixedStep, WallClock };
    explicit Clock(Mode mode = Mode::FixedStep, double fixedStep = 1.0 / 60.0);

    // Starts a new frame: advances every count by one frame's time.
    void BeginFrame();

    Mode GetMode() const { return mode_; }
    double FixedStep() const { return fixedStep_; }
    void SetFixedStep(double step) { fixedStep_ = step; }

    double Delta() const { return delta_; }
    double UnscaledDelta() const { return unscaledDelta_; }
    double Now() const { return time_; }
    double UnscaledNow() const { return unscaledTime_; }
    double Realtime() const;
    double Scale() const { return scale_; }
    void SetScale(double scale) { scale_ = scale < 0 ? 0 : scale; }
    int64_t FrameCount() const { return frameCount_; }
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // Longest frame step a wall clock reports, so that a stall does not jump the game.
    static constexpr double kMaxDelta = 1.0 / 3.0;

private:
    Mode mode_;
    double fixedStep_;
    double delta_ = 0, unscaledDelta_ = 0, time_ = 0, unscaledTime_ = 0;
    double scale_ = 1;
    double fixedRealtime_ = 0;
    int64_t frameCount_ = 0;
    int targetFrameRate_ = -1;
    std::chrono::steady_clock::time_point start_, last_;
};

// The current engine's clock, as game code reads it.
namespace Time {
float Delta();
float UnscaledDelta();
float Now();          // scaled game time since start
float UnscaledNow();
float Realtime();     // real seconds since the app started
double RealtimeExact();
// True when frames are not tied to the wall clock (headless runs, tests): each frame is one step.
bool IsFixedStep();
float Scale();
void SetScale(float scale);
int64_t FrameCount();
int TargetFrameRate();
void SetTargetFrameRate(int fps);
}  // namespace Time

}  // namespace engine
