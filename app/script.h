#pragma once
// Input scripts: one command a line, '#' starts a comment. The headless run plays them between
// frames; every layer adds its own commands to the table.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

// What a command may do while it runs.
class ScriptContext {
public:
    virtual ~ScriptContext() = default;
    virtual engine::Engine& GetEngine() = 0;
    // Runs frames; false when the run ended meanwhile.
    virtual bool RunFrames(long long n) = 0;
    // Runs frames until this many seconds of unscaled time have passed.
    virtual bool RunFor(double seconds) = 0;
    virtual void Quit() = 0;
    virtual bool Ended() const = 0;
};

struct ScriptCommand {
    std::string name;
    std::string usage;  // "wait SECONDS"
    // Checks the arguments when the script is read: an error text, or empty.
    std::function<std::string(const std::vector<std::string>& args)> check;
    std::function<void(const std::vector<std::string>& args, ScriptContext& ctx)> run;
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
