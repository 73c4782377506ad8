#pragma once
// The services' clock and their frame boundary. Work scheduled for later runs on the main thread
// at the first frame boundary at or after its time, in order of time and then of scheduling; work
// scheduled while the boundary runs waits for the next one. Times are frame time in seconds
// (unscaled game time): a paused game still loads its ads, and a headless run is deterministic.

#include <cstdint>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {
class Clock;
}

namespace engine::services {

class Scheduler {
public:
    // Made on the main thread.
    explicit Scheduler(const Clock& clock);

    double Now() const;
    // Runs `work` at the first frame boundary `seconds` or more from now.
    void After(double seconds, std::function<void()> work);
    // Runs `work` at the next frame boundary.
    void Soon(std::function<void()> work) { After(0, std::move(work)); }
    // The frame boundary: runs what is due.
    void RunDue();
    size_t Pending() const { return timers_.size(); }

    bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }
    // True on the main thread; otherwise writes an error naming the call, which is then ignored.
    bool RequireMainThread(std::string_view call) const;

private:
    struct Timer {
        double due;
        uint64_t order;
        std::function<void()> work;
    };
    const Clock& clock_;
    std::thread::id mainThread_;
    std::vector<Timer> timers_;  // by due time, then order
    uint64_t nextOrder_ = 0;
};

}  // namespace engine::services
