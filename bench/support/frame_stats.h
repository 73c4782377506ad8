#pragma once
// Frame times of a run: collected in milliseconds, summarised as the mean and percentiles, and the
// pacing of a window's loop (60 frames a second) for programs that play like the game.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace bench {

inline double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of the calling thread: what a frame costs the main thread itself, without the
// time it waits for others (a software OpenGL driver rasterises on threads of its own).
inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct FrameStats {
    double mean = 0, p50 = 0, p90 = 0, p99 = 0, max = 0;
    size_t frames = 0;

    static FrameStats Of(std::vector<double> ms) {
        FrameStats s;
        s.frames = ms.size();
        if (ms.empty()) return s;
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
        s.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
        s.p50 = at(0.5);
        s.p90 = at(0.9);
        s.p99 = at(0.99);
        s.max = ms.back();
        return s;
    }
    std::string Line() const {
        char buf[160];
        std::snprintf(buf, sizeof buf, "mean %7.3f  p50 %7.3f  p90 %7.3f  p99 %7.3f  max %7.3f ms", mean, p50, p90,
                      p99, max);
        return buf;
    }
};

// Waits for the next frame of a 60 Hz loop, as the game's window loop does.
class Pacer {
  public:
    void Wait() {
        const double period = 1.0 / 60.0;
        double now = NowSeconds();
        next_ = next_ == 0 ? now + period : next_ + period;
        if (next_ < now - period) next_ = now;
        while ((now = NowSeconds()) < next_) {
            double left = next_ - now;
            if (left > 0.002)
                std::this_thread::sleep_for(std::chrono::duration<double>(left - 0.001));
            else
                std::this_thread::yield();
        }
    }

  private:
    double next_ = 0;
};

}  // namespace bench
