#pragma once
// Plays input scripts on a test harness, as the headless run plays them.

#include <optional>

#include "app/script.h"
#include "engine/testing/testing.h"

namespace app {

class HarnessContext final : public ScriptContext {
  public:
    // With `frameLimit`, the run ends after that many frames, as `trinkit --frames N` does.
    explicit HarnessContext(engine::testing::Harness& h, std::optional<long long> frameLimit = {})
        : h_(h), limit_(frameLimit) {}
    engine::Engine& GetEngine() override { return h_.GetEngine(); }
    bool RunFrame() override {
        if (limit_ && frames_ >= *limit_) {
            ended_ = true;
            return false;
        }
        h_.Step();
        ++frames_;
        return true;
    }
    double Seconds() override { return h_.GetEngine().GetClock().Realtime(); }
    void Quit() override { ended_ = true; }
    bool Ended() const override { return ended_; }
    long long Frames() const { return frames_; }

  private:
    engine::testing::Harness& h_;
    std::optional<long long> limit_;
    long long frames_ = 0;
    bool ended_ = false;
};

}  // namespace app
