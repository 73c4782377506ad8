/*
 * Drives the level search from the command line and turns its findings into text and an exit code.
 * Arguments become a SolveArgs, then one headless engine searches the wanted levels one after
 * another, each report being printed as soon as its search ends. A level that fails, or a script
 * that cannot be written, is remembered and settles the exit code after the loop. The engine lives
 * in an inner block, and the log's terminal output, a setting shared by the whole program, is off
 * for as long as that block runs.
 */
#include "app/solve_command.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/level_name.h"
#include "app/level_search.h"
#include "app/run.h"
#include "app/script.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/platform/standard_error.h"
#include "engine/runtime/engine.h"
#include "game/core/config_manager.h"
#include "game/load/run_start.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The default of 30 is only text here: Parse leaves limits.maxActions alone without the option, so
// the value in force is the one SearchLimits starts with, and the two have to agree.
const char* kUsage =
    "usage: trinkit solve [--content DIR] [C-L | all] [--max-actions N] [--script-dir DIR]\n"
    "  Plays levels headless and tries every action a player can take, from every state reached: taps\n"
    "  on what the pointer would pick, drags of every draggable onto every place that takes it and onto\n"
    "  nothing, the buttons of open popups. Prints per level whether it can be won, the shortest win,\n"
    "  the moves that lose and the dead ends (states from which no win can be reached, without a loss\n"
    "  to say so). Exits 1 when a level cannot be won or has a dead end.\n"
    "  C-L              one level, chapter and level counted from 1 (all levels when not given, or 'all')\n"
    "  --content DIR    a content folder searched before the game's own (as in a run)\n"
    "  --max-actions N  search no further than N actions from the start (default 30)\n"
    "  --script-dir DIR write each shortest win as an input script, DIR/level_C-L_win.txt\n";

constexpr int kMaxActionsCeiling = 1000;

// An empty path means the option was not given. Parse fills everything but the limits' progress
// callback, which RunSolve sets once it has a progress line to show.
struct SolveArgs {
    fs::path overlay;
    std::optional<game::LevelPosition> level;  // none: every level
    solve::SearchLimits limits;
    fs::path scriptDir;
};

// The parsed arguments, or the usage error.
std::optional<SolveArgs> Parse(const std::vector<std::string>& args, std::string& error) {
    SolveArgs out;
    bool levelGiven = false;
    // The first error ends the loop, so `error` must come in empty: a text left in it would stop
    // parsing before the first argument.
    for (size_t i = 0; i < args.size() && error.empty(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves `i` past it, so the loop does not read it again as a
        // level. A word starting with "--" is refused as a value: `--content --script-dir out`
        // reports that --content needs a value instead of using a folder named --script-dir.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--content") {
            if (auto v = value()) out.overlay = *v;
        } else if (a == "--script-dir") {
            if (auto v = value()) out.scriptDir = *v;
        } else if (a == "--max-actions") {
            if (auto v = value()) {
                long long n = 0;
                // The range is checked while the number is still a long long, so the cast to int
                // below cannot cut it: 1 and 1000 pass, 0 and 1001 do not.
                if (!ParseWhole(*v, n) || n < 1 || n > kMaxActionsCeiling)
                    error = "--max-actions needs a whole number from 1 to " + std::to_string(kMaxActionsCeiling) +
                            ", not '" + *v + "'";
                else
                    out.limits.maxActions = static_cast<int>(n);
            }
        } else if (a.rfind("--", 0) == 0) {
            error = "unknown option: " + a;
        } else if (levelGiven) {
            error = "one level at a time (or all): '" + a + "' is one too many";
        } else {
            // Set for "all" too, which leaves `level` empty and so could not be told from no level
            // at all. This is what makes `all 1-4` an error.
            levelGiven = true;
            if (a == "all") continue;
            out.level = ParseLevelName(a);
            if (!out.level) error = "a level is named C-L, chapter and level counted from 1 (1-4), not '" + a + "'";
        }
    }
    if (!error.empty()) return std::nullopt;
    return out;
}

// Only 1 takes the singular: "0 states", "1 state", "2 states".
std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Way(const std::vector<solve::Action>& actions) {
    std::string s;
    for (const auto& a : actions) s += (s.empty() ? "" : ", ") + a.Describe();
    return s;
}

// What one level's search found, for the terminal.
void Print(const solve::LevelReport& r, double seconds, std::ostream& out) {
    // Formatted in a stream of its own, so that the fixed notation and precision do not stay set
    // on `out`.
    std::ostringstream time;
    time << std::fixed << std::setprecision(2) << seconds << " s";
    const std::string searched = Plural(r.states, "state", "states") + " searched, " + time.str();
    out << "Level " << LevelName(r.level) << ": ";
    if (!r.started) {
        out << "does not start\n";
    } else if (r.winnable) {
        out << "winnable in " << Plural(r.shortestWin.size(), "action", "actions");
        // The number counts states, while the ways listed further down come from `deadEnds`, so
        // the two need not match.
        if (!r.deadEnds.empty()) out << ", with " << Plural(r.deadEndStates, "DEAD END", "DEAD ENDS");
        out << " (" << searched << ")\n";
        std::vector<solve::Action> win;
        for (const auto& step : r.shortestWin) win.push_back(step.action);
        out << "  shortest win: " << Way(win) << "\n";
    } else {
        // Without a complete search, the lack of a win holds only within the limits, and the
        // wording says so.
        out << "CANNOT BE WON" << (r.complete ? "" : " within the search's limits") << " (" << searched << ")\n";
        for (const auto& c : r.shortConditions)
            out << "  short at the deepest states (" << Plural(static_cast<size_t>(r.deepest), "action", "actions")
                << " in): " << c.object << " has " << c.met << " of " << c.of
                << (c.parts ? " parts" : " conditions met") << "\n";
        if (!r.unreached.empty()) {
            out << "  no move ever acted on:";
            for (size_t i = 0; i < r.unreached.size(); ++i) out << (i ? ", " : " ") << r.unreached[i];
            out << "\n";
        }
    }
    for (const auto& way : r.losingMoves) {
        // The last action of a way is the one that loses, the rest lead up to it: A, B, C prints
        // as "loses: C (after: A, B)". A way must hold at least one action, since end() - 1 needs
        // an element.
        std::vector<solve::Action> before(way.begin(), way.end() - 1);
        out << "  loses: " << way.back().Describe() << (before.empty() ? "" : " (after: " + Way(before) + ")") << "\n";
    }
    for (const auto& way : r.deadEnds) out << "  dead end after: " << Way(way) << "\n";
    if (r.started && !r.complete)
        out << "  the search stopped at its limits; states further on were not searched\n";
    for (const auto& line : r.problems) out << "  while playing: " << line << "\n";
}

// The line that a terminal shows while a level takes longer than a second, written over in place
// and wiped before the level's report.
class ProgressLine {
  public:
    explicit ProgressLine(bool terminal) : terminal_(terminal) {}

    void Start() { start_ = last_ = std::chrono::steady_clock::now(); }
    void Show(const solve::SearchProgress& p) {
        // Output that goes to a file or a pipe gets no progress and therefore no escape codes.
        if (!terminal_) return;
        auto now = std::chrono::steady_clock::now();
        std::chrono::duration<double> took = now - start_;
        // Nothing shows in the first second, then at most one line per 200 ms: of calls at 0.5,
        // 1.0, 1.1 and 1.2 s, those at 1.0 and 1.2 write.
        if (took.count() < 1.0 || now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        std::ostringstream line;
        // Goes back to the start of the line and erases it before writing. With no newline at the
        // end, the text needs the flush to appear.
        line << std::fixed << std::setprecision(1) << "\r\033[K  searching: " << Plural(p.states, "state", "states")
             << ", " << p.depth << (p.depth == 1 ? " action" : " actions") << " deep, " << took.count() << " s";
        std::cout << line.str() << std::flush;
        shown_ = true;
    }
    void Clear() {
        // Erases only what Show wrote, so quick levels and redirected output get no stray codes.
        if (shown_) std::cout << "\r\033[K" << std::flush;
        shown_ = false;
    }

  private:
    bool terminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_, last_;
};

bool WriteScript(const fs::path& dir, const solve::LevelReport& r, std::string& written) {
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the file in it
    // fails and the result below tells.
    fs::create_directories(dir, ec);
    fs::path file = dir / ("level_" + LevelName(r.level) + "_win.txt");
    std::ofstream out(file, std::ios::binary);
    out << solve::WinScript(r);
    // Closed before the state is read, because buffered text may fail to reach the disk only at
    // this point.
    out.close();
    // Set on failure as well, as the caller names the file in both messages.
    written = file.string();
    return static_cast<bool>(out);
}

}  // namespace

int RunSolve(const std::vector<std::string>& args) {
    // Help is looked for before parsing, so it wins even next to arguments that Parse would
    // refuse.
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
    std::string error;
    std::optional<SolveArgs> parsed = Parse(args, error);
    if (!parsed) {
        std::cerr << "trinkit: solve: " << error << "\n\n" << kUsage;
        return 2;
    }
    if (std::string why = ContentFoldersProblem(parsed->overlay); !why.empty()) {
        std::cerr << "trinkit: " << why << "\n";
        return 2;
    }

    engine::EngineSettings settings;
    if (!parsed->overlay.empty()) settings.contentDirs.push_back(parsed->overlay);
    settings.contentDirs.push_back(BuiltInContentDir());
    settings.headless = true;
    settings.openStore = false;
    settings.devRun = true;
    // The report says what the game logged; the terminal would say it for every try.
    const bool wasEnabled = engine::log::StderrEnabled();
    // Stays off until the engine is destroyed, so its shutdown is quiet too. Leave the block
    // through `code`, not a return, or the old setting is never put back.
    engine::log::SetStderrEnabled(false);
    int code = 0;
    {
        engine::Engine engine(settings);
        if (auto* audio = engine::AudioSystem::Current()) audio->SetRecording(false);
        game::BeforeFirstScene({true, "Game"});
        std::vector<game::LevelPosition> levels;
        if (parsed->level) {
            levels.push_back(*parsed->level);
        } else {
            const std::vector<int32_t>& amount = game::ConfigManager::Instance()->LevelAmount;
            // Positions count from 0, unlike the names on the command line: amounts {2, 1} give
            // (0,0), (0,1), (1,0).
            for (size_t c = 0; c < amount.size(); ++c)
                for (int32_t l = 0; l < amount[c]; ++l) levels.push_back({static_cast<int32_t>(c), l});
            if (levels.empty()) {
                std::cout << "solve: the game declares no levels (ConfigManager.LevelAmount)\n";
                code = 1;
            }
        }
        std::vector<std::string> failing;
        std::vector<std::string> unwritten;  // scripts that --script-dir could not take
        ProgressLine progress(engine::platform::IsTerminal(stdout));
        // Holds a reference to `progress`, which ends with this block, while `parsed` lives on:
        // the callback must not be called after it.
        parsed->limits.progress = [&](const solve::SearchProgress& p) { progress.Show(p); };
        auto all = std::chrono::steady_clock::now();
        for (const game::LevelPosition& level : levels) {
            auto start = std::chrono::steady_clock::now();
            progress.Start();
            solve::LevelReport report = solve::SearchLevel(engine, level, parsed->limits);
            // Wiped before Print, so that the report starts on an empty line.
            progress.Clear();
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            Print(report, took.count(), std::cout);
            if (report.winnable && !parsed->scriptDir.empty()) {
                std::string file;
                if (WriteScript(parsed->scriptDir, report, file)) {
                    std::cout << "  script: " << file << "\n";
                } else {
                    std::cout << "  the script could not be written to " << file << "\n";
                    unwritten.push_back(file);
                }
            }
            // A level that does not start counts as failing, whatever its report says otherwise.
            if (!report.started || report.Fails()) failing.push_back(LevelName(level));
        }
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - all;
        if (!levels.empty()) {
            std::ostringstream time;
            time << std::fixed << std::setprecision(2) << took.count() << " s";
            if (failing.empty()) {
                std::cout << "solve: " << Plural(levels.size(), "level", "levels")
                          << (levels.size() == 1 ? " can be won and has no dead end (" : " can be won and have no dead end (")
                          << time.str() << ")\n";
            } else {
                std::cout << "solve: " << failing.size() << " of " << Plural(levels.size(), "level", "levels")
                          << (levels.size() == 1 ? " cannot be won or has a dead end:" : " cannot be won or have a dead end:");
                for (const auto& name : failing) std::cout << " " << name;
                std::cout << " (" << time.str() << ")\n";
                code = 1;
            }
        }
        // A missing script makes the exit code 1 even when every level passed.
        if (!unwritten.empty()) {
            std::cerr << "trinkit: solve: " << Plural(unwritten.size(), "script", "scripts") << " could not be written to "
                      << parsed->scriptDir << "\n";
            code = 1;
        }
    }
    engine::log::SetStderrEnabled(wasEnabled);
    return code;
}

}  // namespace app
