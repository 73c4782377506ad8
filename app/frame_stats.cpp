/*
 * Collects timing and drawing samples frame by frame and turns them into the report. RunTimedFrame
 * calls FrameStarted and WorkEnded around the engine's frame, then sorts the frame by what the
 * renderer did with it. A frame's wall time stays open until the next one starts, so Finish has to
 * follow the last frame, before Report. Samples are kept in seconds and printed in milliseconds.
 */
#include "app/frame_stats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"

namespace app {

void FrameStats::FrameStarted(double now) {
    // Closes the frame before. Starts at 10.000 and 10.016 with the work ended at 10.004 give 4 ms
    // of work and 16 ms of wall time. The difference is taken in double and narrowed afterwards:
    // at 100000 s a float moves in steps of about 8 ms.
    if (inFrame_) wall_.push_back(static_cast<float>(now - frameStart_));
    frameStart_ = now;
    inFrame_ = true;
}

void FrameStats::WorkEnded(double now) {
    work_.push_back(static_cast<float>(now - frameStart_));
}

void FrameStats::Finish(double now) {
    if (inFrame_) wall_.push_back(static_cast<float>(now - frameStart_));
    // With the frame closed, a second Finish adds no sample.
    inFrame_ = false;
}

void FrameStats::Drawn(int drawCalls, int textureSwitches) {
    drawCalls_.push_back(drawCalls);
    textureSwitches_.push_back(textureSwitches);
}

// Takes a copy, because NearestRank needs sorted samples and the recorded ones keep their order.
// Of 10 samples the median is the 5th, while the 95th and 99th percentiles both round up to the
// 10th, the maximum.
FrameStats::Summary FrameStats::Summarise(std::vector<float> seconds) {
    Summary s;
    if (seconds.empty()) return s;
    std::sort(seconds.begin(), seconds.end());
    auto rank = [&](double share) { return static_cast<double>(NearestRank(seconds, share)); };
    s.median = rank(0.5);
    s.p95 = rank(0.95);
    s.p99 = rank(0.99);
    s.max = static_cast<double>(seconds.back());
    return s;
}

std::string FrameStats::Report() const {
    std::string text = "frames: " + std::to_string(work_.size()) + "\n";
    if (work_.empty()) return text;
    auto line = [&](const char* what, const std::vector<float>& samples) {
        Summary s = Summarise(samples);
        char buffer[160];
        std::snprintf(
            buffer, sizeof buffer,
            "%s time: median %.3f ms, 95th percentile %.3f ms, 99th percentile %.3f ms, max %.3f ms\n", what,
            s.median * 1e3, s.p95 * 1e3, s.p99 * 1e3, s.max * 1e3);
        text += buffer;
    };
    line("work", work_);
    line("wall", wall_);
    // The comparison is strict, against about 16.67 ms: a frame of 16.7 ms counts as over and one
    // of 16.6 ms does not.
    auto over = std::count_if(work_.begin(), work_.end(),
                              [](float w) { return static_cast<double>(w) > kBudgetSeconds; });
    char buffer[120];
    std::snprintf(buffer, sizeof buffer, "over budget (work time above %.2f ms): %lld of %zu frames\n",
                  kBudgetSeconds * 1e3, static_cast<long long>(over), work_.size());
    text += buffer;
    if (showingWaitsForDisplay) text += "(the work time includes the wait for the display's vertical sync)\n";
    if (!drawCalls_.empty()) {
        // counts.back() needs at least one sample. The test above covers both lists, as Drawn adds
        // to the two together.
        auto spread = [](std::vector<int> counts) {
            std::sort(counts.begin(), counts.end());
            return std::to_string(NearestRank(counts, 0.5)) + ", most " + std::to_string(counts.back());
        };
        text += "drawn frames: " + std::to_string(drawCalls_.size()) + "; draw calls a frame: median " +
                spread(drawCalls_) + "; texture switches a frame: median " + spread(textureSwitches_) + "\n";
    }
    if (skipsUnchanged_)
        text += "frames not drawn, the screen unchanged: " + std::to_string(skipped_) + " of " +
                std::to_string(work_.size()) + "\n";
    return text;
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

FrameDrawing RunTimedFrame(engine::Engine& engine, FrameStats* stats) {
    if (stats) stats->FrameStarted(SteadySeconds());
    engine.RunFrame();
    // Read right after the frame, so that the questions to the renderer below do not count as
    // work.
    if (stats) stats->WorkEnded(SteadySeconds());
    const engine::Renderer* r = engine::Renderer::Current();
    if (!r) return FrameDrawing::NotDrawn;
    const engine::DrawCounts drawn = r->Counts();
    const int64_t frame = engine.GetClock().FrameCount();
    // The renderer's counts carry the number of the frame they belong to, so counts left from an
    // earlier frame are not taken for this one. In frame 12, a last drawn frame of 11 and a
    // skipped frame of 12 give Unchanged; if neither is 12, the result is NotDrawn.
    FrameDrawing result = drawn.frame == frame          ? FrameDrawing::Drawn
                          : drawn.skippedFrame == frame ? FrameDrawing::Unchanged
                                                        : FrameDrawing::NotDrawn;
    if (stats) {
        if (r->HasWindow()) stats->SkipsUnchanged();
        if (result == FrameDrawing::Drawn) stats->Drawn(drawn.drawCalls, drawn.textureSwitches);
        if (result == FrameDrawing::Unchanged) stats->Skipped();
    }
    return result;
}

}  // namespace app
