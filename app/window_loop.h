#pragma once
// The frame loop of a window: events in, one engine frame on the wall clock (drawn and shown by
// the renderer), then a wait for the requested frame rate (Time::TargetFrameRate(), 60 a second
// when none is requested; vertical sync, where the display has it, keeps frames from tearing). It
// ends when the window is closed, the game asks to quit, Ctrl+C or SIGTERM asks the run to end, or
// after a given number of frames. Where the system drives the loop (a browser), RunUntilEnd hands
// the frames to it instead, the system paces them, and the run quits when they end; the data
// folder's files go to the system's persistent storage after every frame that saved the record.
// A script's waits count on the engine's clock when it keeps the fixed step (a script in a page),
// else on the wall clock.

#include <filesystem>
#include <functional>
#include <optional>

#include "app/frame_stats.h"
#include "app/script.h"

namespace engine {
class GameWindow;
}

namespace app {

class WindowLoop final : public ScriptContext {
  public:
    // With `stats`, every frame is timed into it.
    WindowLoop(engine::Engine& engine, engine::GameWindow& window, std::optional<long long> frameLimit,
               FrameStats* stats = nullptr)
        : engine_(engine), window_(window), limit_(frameLimit), stats_(stats) {}

    engine::Engine& GetEngine() override { return engine_; }
    bool Ended() const override { return ended_; }
    void Quit() override { ended_ = true; }
    double Seconds() override;
    bool RunFrames(long long n);
    bool RunFrame() override;
    // Runs frames until the run ends, or until `wantsFrame`, asked before each, says no more (a
    // script's runner says when its script is over).
    void RunUntilEnd(const std::function<bool()>& wantsFrame = {});

  private:
    void Pace();
    void PersistSaves();

    engine::Engine& engine_;
    engine::GameWindow& window_;
    std::optional<long long> limit_;
    FrameStats* stats_;
    long long frames_ = 0;
    bool ended_ = false;
    double nextFrame_ = 0;
    bool systemPaced_ = false;
    std::filesystem::file_time_type savedAt_{};
};

}  // namespace app
