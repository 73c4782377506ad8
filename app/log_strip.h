#pragma once
// The warnings and errors of a development run on the screen: the last few lines in a dark strip
// at the top, over everything else but the frame-rate and memory read-outs above it, so that a
// broken level shows what broke it. The strip lets every tap through.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/runtime/engine.h"

namespace engine {
class SceneObject;
}

namespace app {

class LogStrip final : public engine::EngineSystem {
  public:
    static constexpr size_t kLines = 5;  // log lines kept
    static constexpr size_t kRows = 8;   // rows of text shown; a long line takes several
    static constexpr size_t kRowChars = 76;

    // Shows what is logged from now on.
    LogStrip() = default;
    // Before drawing: the lines logged since the last frame join the strip.
    void AfterLateUpdate() override;
    // Takes every line off (a development run that loads its content again shows what the content
    // has now); the strip goes until the next line.
    void Clear();
    // The lines shown, oldest first.
    const std::deque<engine::LogEntry>& Lines() const { return lines_; }
    // A line as the strip shows it: "error: ..." in rows of at most kRowChars characters, broken
    // at spaces where it can be.
    static std::vector<std::string> Rows(const engine::LogEntry& entry);

  private:
    void Show();

    engine::LogCapture capture_;
    std::deque<engine::LogEntry> lines_;
    engine::Ref<engine::SceneObject> strip_;  // made with the first line
};

}  // namespace app
