/*
 * Turns script text into checked lines and plays them a frame at a time. Static ScriptCommandSet
 * objects put their add functions into one shared list, and Standard() runs that list to build a
 * command table. ParseScript checks names and arguments against a table before anything is played;
 * ScriptRunner then looks each name up again, so it needs the table the script was parsed with: a
 * name it cannot find is passed over without an error.
 */
#include "app/script.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "app/options.h"

namespace app {

// The list is created on first call, so a static ScriptCommandSet in another source file can
// register whatever order the files are initialised in.
static std::vector<ScriptCommandSet::AddFn>& CommandSets() {
    static std::vector<ScriptCommandSet::AddFn> sets;
    return sets;
}

ScriptCommandSet::ScriptCommandSet(AddFn add) { CommandSets().push_back(add); }

ScriptCommands ScriptCommands::Standard() {
    ScriptCommands c;
    for (auto add : CommandSets()) add(c);
    return c;
}

// A name already present is replaced where it stands, so names stay unique and the last Add wins.
void ScriptCommands::Add(ScriptCommand command) {
    for (auto& c : commands_)
        if (c.name == command.name) {
            c = std::move(command);
            return;
        }
    commands_.push_back(std::move(command));
}

// The pointer leads into the vector: a later Add may move or overwrite the command.
const ScriptCommand* ScriptCommands::Find(const std::string& name) const {
    for (const auto& c : commands_)
        if (c.name == name) return &c;
    return nullptr;
}

// Quotes only switch splitting off and on and are dropped: `shot "a b".png` gives `shot` and `a
// b.png`. Empty words vanish, and a carriage return separates, so files with CRLF line ends work.
static std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string w;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (!w.empty()) words.push_back(std::move(w));
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(std::move(w));
    return words;
}

bool ReadScriptFile(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::string why;
    if (ReadFileUpTo(file, kMaxScriptBytes, text, why)) return true;
    error = "cannot read the script \"" + file.string() + "\": " + why;
    return false;
}

bool ParseScript(const std::string& text, const ScriptCommands& commands, std::vector<ScriptLine>& out,
                 std::string& error) {
    out.clear();
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        bool quoted = false;
        size_t cut = std::string::npos;
        // Tracks quotes as SplitWords does, so a '#' inside them stays part of the argument.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '"') quoted = !quoted;
            if (raw[i] == '#' && !quoted) {
                cut = i;
                break;
            }
        }
        std::vector<std::string> words = SplitWords(raw.substr(0, cut));
        if (words.empty()) continue;
        ScriptLine line{number, words[0], {words.begin() + 1, words.end()}};
        const ScriptCommand* c = commands.Find(line.name);
        if (!c) {
            error = "line " + std::to_string(number) + ": unknown command '" + line.name + "'";
            return false;
        }
        if (c->check) {
            std::string why = c->check(line.args);
            if (!why.empty()) {
                error = "line " + std::to_string(number) + ": " + why + " (usage: " + c->usage + ")";
                return false;
            }
        }
        out.push_back(std::move(line));
    }
    return true;
}

// Commands that return no step finish within one call, so several can run before the same frame.
// An unfinished step is kept for the next call, and the end of the run is checked before each one.
bool ScriptRunner::Advance() {
    while (!ctx_.Ended()) {
        if (step_) {
            if (step_()) return true;
            step_ = nullptr;
        }
        if (next_ == script_.size()) return false;
        const ScriptLine& line = script_[next_++];
        if (const ScriptCommand* c = commands_.Find(line.name)) step_ = c->run(line.args, ctx_);
    }
    return false;
}

void RunScript(const std::vector<ScriptLine>& script, const ScriptCommands& commands, ScriptContext& ctx) {
    ScriptRunner runner(script, commands, ctx);
    while (runner.Advance() && ctx.RunFrame()) {
    }
}

bool ParseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // Requires the whole text to be used; isfinite refuses "inf", "nan" and overflows such as
    // 1e999.
    return end != s.c_str() && *end == 0 && std::isfinite(out);
}

bool ParseWhole(const std::string& s, long long& out) {
    char* end = nullptr;
    // strtoll reports overflow only through errno and never clears it, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return end != s.c_str() && *end == 0 && errno != ERANGE;
}

bool WholeAbove(const std::string& s, long long max) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
    long long n = 0;
    // Only digits get here, so a failed parse means too large for a long long, hence above any
    // max.
    return !ParseWhole(s, n) || n > max;
}

std::string CheckSeconds(const std::string& s, const std::string& what) {
    double seconds = 0;
    if (!ParseNumber(s, seconds)) return what + ": '" + s + "' is not a number";
    if (seconds < 0) return what + ": the seconds cannot be negative";
    if (seconds > kMaxScriptSeconds)
        return what + ": " + s + " seconds is longer than a day (" +
               std::to_string(static_cast<long long>(kMaxScriptSeconds)) + ")";
    return {};
}

std::string ExpectCount(const std::vector<std::string>& args, size_t count, const std::string& usage) {
    if (args.size() == count) return {};
    return usage + " takes " + std::to_string(count) + (count == 1 ? " argument" : " arguments");
}

}  // namespace app
