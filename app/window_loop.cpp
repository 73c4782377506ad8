#include "app/window_loop.h"

#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/main_loop.h"
#include "engine/platform/stop_signals.h"
#include "engine/render/window.h"
#include "engine/runtime/engine.h"
#include "engine/store/kv_store.h"

namespace app {

void WindowLoop::Pace() {
    // Without a requested rate: 60. Vertical sync may wait as well, but some drivers report it
    // without waiting, and a loop that never waits burns a core.
    int fps = engine_.GetClock().TargetFrameRate();
    if (fps <= 0) fps = 60;
    double period = 1.0 / fps;
    double now = SteadySeconds();
    nextFrame_ += period;
    if (nextFrame_ < now - period) nextFrame_ = now;  // fell behind: start afresh rather than rush
    if (nextFrame_ <= now) return;
    // Asleep until the frame's time on the steady clock (SteadySeconds' clock): a wake-up at a
    // fixed time, so that a late one does not delay the frames after it, and the system wakes the
    // thread within tens of microseconds of it. Spinning on yield for the last millisecond was
    // about half of an idle run's processor time, for no steadier a frame rate.
    using Clock = std::chrono::steady_clock;
    std::this_thread::sleep_until(
        Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(nextFrame_))));
}

bool WindowLoop::RunFrame() {
    if (ended_) return false;
    if (!window_.HandleEvents(engine_) || engine::platform::StopRequested() || engine_.QuitRequested() ||
        (limit_ && frames_ >= *limit_)) {
        ended_ = true;
        return false;
    }
    RunTimedFrame(engine_, stats_);
    ++frames_;
    PersistSaves();
    if (!systemPaced_) Pace();
    return true;
}

void WindowLoop::PersistSaves() {
    if (!engine::platform::DataFolderNeedsPersisting()) return;
    std::error_code ec;
    auto at = std::filesystem::last_write_time(engine_.Prefs().File(), ec);
    if (ec || at == savedAt_) return;
    savedAt_ = at;
    engine::platform::PersistDataFolder();
}

void WindowLoop::RunUntilEnd(const std::function<bool()>& wantsFrame) {
    systemPaced_ = true;
    bool handed = engine::platform::HandLoopToSystem([this, wantsFrame] {
        if ((!wantsFrame || wantsFrame()) && RunFrame()) return true;
        // The page goes on after the run: the quit's save is persisted as any other.
        engine_.Quit();
        engine::platform::PersistDataFolder();
        engine::log::Info("The run has ended after " + std::to_string(frames_) + " frames");
        return false;
    });
    if (handed) return;
    systemPaced_ = false;
    while ((!wantsFrame || wantsFrame()) && RunFrame()) {
    }
}

bool WindowLoop::RunFrames(long long n) {
    for (long long i = 0; i < n; ++i)
        if (!RunFrame()) return false;
    return !ended_;
}

double WindowLoop::Seconds() {
    const engine::Clock& clock = engine_.GetClock();
    return clock.GetMode() == engine::Clock::Mode::FixedStep ? clock.Realtime() : SteadySeconds();
}

}  // namespace app
