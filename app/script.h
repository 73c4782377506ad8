#pragma once
// Input scripts: one command a line, '#' starts a comment. The headless run plays them between
// frames; every layer adds its own commands to the table.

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

// Reads a script; on a bad line returns false with "line N: ..." in `error`.
bool ParseScript(const std::string& text, const ScriptCommands& commands, std::vector<ScriptLine>& out,
                 std::string& error);
void RunScript(const std::vector<ScriptLine>& script, const ScriptCommands& commands, ScriptContext& ctx);

// Argument checks shared by commands.
bool ParseNumber(const std::string& s, double& out);
bool ParseWhole(const std::string& s, long long& out);
std::string ExpectCount(const std::vector<std::string>& args, size_t count, const std::string& usage);

// Each layer adds its commands from a static initialiser:
//   static app::ScriptCommandSet pointer([](app::ScriptCommands& c) { c.Add({...}); });
class ScriptCommandSet {
public:
    using AddFn = void (*)(ScriptCommands&);
    explicit ScriptCommandSet(AddFn add);
};

}  // namespace app
