#pragma once
// Input scripts: one command a line, '#' starts a comment. Every layer adds its own commands to
// the table. A script is played a frame at a time (ScriptRunner): whoever runs the frames, the
// desktop's own loop or a browser calling the page once a display frame, asks the runner for the
// script's work before each frame.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

// The run a script plays on.
class ScriptContext {
public:
    virtual ~ScriptContext() = default;
    virtual engine::Engine& GetEngine() = 0;
    // Runs one frame; false when the run has ended instead.
    virtual bool RunFrame() = 0;
    // The clock that waits count in, in seconds: the fixed step's real time, or a window's wall
    // clock.
    virtual double Seconds() = 0;
    virtual void Quit() = 0;
    virtual bool Ended() const = 0;
};

// The rest of a command that goes on over frames. Called before each frame, it does that frame's
// work (queues its input, say) and returns true to have the frame run, or false once it is done.
using ScriptStep = std::function<bool()>;

struct ScriptCommand {
    std::string name;
    std::string usage;  // "wait SECONDS"
    // Checks the arguments when the script is read: an error text, or empty.
    std::function<std::string(const std::vector<std::string>& args)> check;
    // Does the command's work up to its first frame; returns what follows, a frame at a time, or
    // nothing when the command is done at once.
    std::function<ScriptStep(const std::vector<std::string>& args, ScriptContext& ctx)> run;
};

struct ScriptLine {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
};

class ScriptCommands {
public:
    void Add(ScriptCommand command);
    const ScriptCommand* Find(const std::string& name) const;
    const std::vector<ScriptCommand>& All() const { return commands_; }
    // The built-in commands and those of every layer.
    static ScriptCommands Standard();

private:
    std::vector<ScriptCommand> commands_;
};

// What a script may ask for. Longer runs or larger sizes are taken for slips and refused with the
// line's number: a day of time (at 60 frames a second for frames), a screen side of 8192 pixels,
// a script file of 1 MiB.
inline constexpr double kMaxScriptSeconds = 24.0 * 60 * 60;
inline constexpr long long kMaxScriptFrames = 24LL * 60 * 60 * 60;
inline constexpr long long kMaxScreenSide = 8192;
inline constexpr std::size_t kMaxScriptBytes = 1 << 20;

// Reads a script file (any readable file, a pipe too, up to kMaxScriptBytes); false with
// "cannot read the script ...: why" in `error` for a folder, a read error or a larger file.
bool ReadScriptFile(const std::filesystem::path& file, std::string& text, std::string& error);
// Reads a script; on a bad line returns false with "line N: ..." in `error`.
bool ParseScript(const std::string& text, const ScriptCommands& commands, std::vector<ScriptLine>& out,
                 std::string& error);

// Plays a script a frame at a time. The script, the table and the context must outlive it.
class ScriptRunner {
public:
    ScriptRunner(const std::vector<ScriptLine>& script, const ScriptCommands& commands, ScriptContext& ctx)
        : script_(script), commands_(commands), ctx_(ctx) {}
    // Does the script's work up to its next frame: true when that frame is to run now, false once
    // the script is over (its last line done, or the run ended): it wants no more frames then.
    bool Advance();

private:
    const std::vector<ScriptLine>& script_;
    const ScriptCommands& commands_;
    ScriptContext& ctx_;
    size_t next_ = 0;
    ScriptStep step_;
};

// Plays a whole script on the context, running its frames in turn.
void RunScript(const std::vector<ScriptLine>& script, const ScriptCommands& commands, ScriptContext& ctx);

// Argument checks shared by commands. A whole number must fit a long long: a longer one is
// refused, never clamped.
bool ParseNumber(const std::string& s, double& out);
bool ParseWhole(const std::string& s, long long& out);
// True when `s` is written in digits as a number above `max`, however many digits it has.
bool WholeAbove(const std::string& s, long long max);
// Empty when `s` is a number of seconds from 0 to kMaxScriptSeconds, else why not (naming `what`).
std::string CheckSeconds(const std::string& s, const std::string& what);
std::string ExpectCount(const std::vector<std::string>& args, size_t count, const std::string& usage);

// Each layer adds its commands from a static initialiser:
//   static app::ScriptCommandSet pointer([](app::ScriptCommands& c) { c.Add({...}); });
class ScriptCommandSet {
public:
    using AddFn = void (*)(ScriptCommands&);
    explicit ScriptCommandSet(AddFn add);
};

}  // namespace app
