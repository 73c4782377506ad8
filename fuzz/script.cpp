// Input scripts: any text goes through the script reader with every command of the app.
// Properties:
// - a refused script is refused at its first bad line, "line N: what", N a line of the text;
// - an accepted script has known commands in line order, and written back out (each word quoted)
//   it reads as the same commands and arguments.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/script.h"
#include "fuzz/support/fuzz_support.h"

namespace {

const app::ScriptCommands& Commands() {
    static const app::ScriptCommands commands = app::ScriptCommands::Standard();
    return commands;
}

// The script as a script file again: one command a line, every word in quotes.
std::string Written(const std::vector<app::ScriptLine>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += line.name;
        for (const auto& arg : line.args) out += " \"" + arg + "\"";
        out += '\n';
    }
    return out;
}

// The line number that an error "line N: ..." names, or 0.
long LineOf(const std::string& error) {
    if (error.rfind("line ", 0) != 0) return 0;
    size_t end = error.find(": ");
    if (end == std::string::npos || end == 5) return 0;
    long n = 0;
    for (size_t i = 5; i < end; ++i) {
        if (error[i] < '0' || error[i] > '9' || n > 100'000'000) return 0;
        n = n * 10 + (error[i] - '0');
    }
    return end + 2 < error.size() ? n : 0;
}

// The text up to the start of line `number` (counted from 1).
std::string LinesBefore(const std::string& text, long number) {
    size_t at = 0;
    for (long line = 1; line < number && at != std::string::npos; ++line) {
        at = text.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    return text.substr(0, at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::AsText(data, size));
    const long lineCount = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    std::vector<app::ScriptLine> lines;
    std::string error;
    if (!app::ParseScript(text, Commands(), lines, error)) {
        long bad = LineOf(error);
        fuzz::Expect(bad >= 1 && bad <= lineCount,
                     "a refused script names a line of the text and why: " + error, text);
        std::vector<app::ScriptLine> before;
        std::string beforeError;
        fuzz::Expect(app::ParseScript(LinesBefore(text, bad), Commands(), before, beforeError),
                     "the line a refused script names is its first bad line, but the lines before it are "
                     "refused too: " +
                         beforeError,
                     text);
        return 0;
    }
    int previous = 0;
    for (const auto& line : lines) {
        fuzz::Expect(line.line > previous && line.line <= lineCount,
                     "the commands keep their lines, in order", text);
        fuzz::Expect(Commands().Find(line.name) != nullptr, "an accepted command is known: " + line.name,
                     text);
        previous = line.line;
    }
    std::vector<app::ScriptLine> again;
    fuzz::Expect(app::ParseScript(Written(lines), Commands(), again, error),
                 "an accepted script written out is accepted again: " + error, text);
    bool same = again.size() == lines.size();
    for (size_t i = 0; same && i < lines.size(); ++i)
        same = again[i].name == lines[i].name && again[i].args == lines[i].args;
    fuzz::Expect(same, "an accepted script written out reads as the same commands", text);
    return 0;
}
