/*
 * Lets the script runner drive a test harness: frames and seconds become harness steps, and
 * quitting only sets a flag.
 */
#pragma once
// Plays input scripts on a test harness, as the headless run plays them.

#include "app/script.h"
#include "engine/testing/testing.h"

namespace app {

class HarnessContext final : public ScriptContext {
  public:
    explicit HarnessContext(engine::testing::Harness& h) : h_(h) {}
    engine::Engine& GetEngine() override { return h_.GetEngine(); }
    bool RunFrames(long long n) override {
        h_.Step(static_cast<int>(n));
        return true;
    }
    bool RunFor(double seconds) override {
        // The end is fixed before stepping, and the 1e-9 slack keeps clock rounding from costing
        // an extra frame.
        double end = h_.GetEngine().GetClock().Realtime() + seconds;
        while (h_.GetEngine().GetClock().Realtime() + 1e-9 < end) h_.Step();
        return true;
    }
    void Quit() override { ended_ = true; }
    bool Ended() const override { return ended_; }

  private:
    engine::testing::Harness& h_;
    bool ended_ = false;
};

}  // namespace app
