#pragma once
// Frame timing of a run, printed at quit by `trinkit --stats`. A frame's work time is the engine's
// frame itself; its wall time runs from its start to the next frame's start, so the wait for the
// frame rate (and whatever a script does between frames) counts as well. A frame is over budget
// when its work does not fit in a 60th of a second.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

// The sample at `share` (0 to 1) of `sorted` by nearest rank: the smallest sample that at least
// that share of the samples reaches. A default value when there are none.
template <class T>
T NearestRank(const std::vector<T>& sorted, double share) {
    if (sorted.empty()) return T{};
    double rank = std::ceil(share * static_cast<double>(sorted.size()));
    size_t index = rank < 1 ? 0 : std::min(sorted.size(), static_cast<size_t>(rank)) - 1;
    return sorted[index];
}

class FrameStats {
  public:
    static constexpr double kBudgetSeconds = 1.0 / 60.0;

    // Set for a window that shows its frames with vertical sync: showing a frame, the engine's
    // last step, waits for the display there, and the report says that the work time includes it.
    bool showingWaitsForDisplay = false;

    // Times on a steady clock, in seconds: a frame starts, its work ends, the run ends.
    void FrameStarted(double now);
    void WorkEnded(double now);
    void Finish(double now);
    // A frame that the renderer drew: its draw calls and texture switches.
    void Drawn(int drawCalls, int textureSwitches);
    // A frame that a window did not draw: it would have shown what the window showed already.
    void Skipped() { ++skipped_; }
    // The frames are a window's, which draws only the frames that change its picture: the report
    // counts the frames it did not draw.
    void SkipsUnchanged() { skipsUnchanged_ = true; }

    size_t Frames() const { return work_.size(); }
    // The lines printed at quit: the frame count; median, 95th and 99th percentile and maximum of
    // the work and the wall time; the frames over budget; the median and the most of the draw
    // calls and texture switches of the frames drawn; in a window, the frames not drawn.
    std::string Report() const;

    struct Summary {
        double median = 0, p95 = 0, p99 = 0, max = 0;
    };
    // Percentiles by nearest rank: the smallest sample that at least that share of them reaches.
    static Summary Summarise(std::vector<float> seconds);

  private:
    std::vector<float> work_, wall_;
    std::vector<int> drawCalls_, textureSwitches_;
    size_t skipped_ = 0;
    bool skipsUnchanged_ = false;
    double frameStart_ = 0;
    bool inFrame_ = false;  // a frame has started and its wall time is still open
};

// Seconds on the steady clock.
double SteadySeconds();
// What became of a frame's picture.
enum class FrameDrawing { NotDrawn, Drawn, Unchanged };
// One frame of the engine, timed when `stats` is given, and its drawing counted when the
// renderer drew it, or did not in a window because nothing on the screen changed. Headless, a
// frame is drawn only when somebody asks for it (NotDrawn otherwise).
FrameDrawing RunTimedFrame(engine::Engine& engine, FrameStats* stats);

}  // namespace app
