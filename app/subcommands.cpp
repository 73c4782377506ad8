/*
 * Holds the table that ties each command's name and help texts to the function that runs it, and
 * the lookup by name. Most rows point straight at a function of the right shape; Prefs adapts the
 * general command line parser to that shape.
 */
#include "app/subcommands.h"

#include <iostream>

#include "app/check_content.h"
#include "app/events_command.h"
#include "app/options.h"
#include "app/reference_command.h"
#include "app/report.h"
#include "app/run.h"
#include "app/snap_command.h"
#include "app/solve_command.h"

namespace app {

namespace {

int Prefs(const std::vector<std::string>& args) {
    // The parser expects the command's name in front, which the arguments come without: {"get",
    // "KEY"} becomes {"prefs", "get", "KEY"}.
    std::vector<std::string> line{"prefs"};
    line.insert(line.end(), args.begin(), args.end());
    ParseResult parsed = ParseCommandLine(line);
    if (!parsed.error.empty()) {
        std::cerr << "trinkit: " << parsed.error << "\n\n" << Usage();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << Usage();
        return 0;
    }
    return RunPrefs(parsed.options);
}

}  // namespace

// Built on the first call and kept until the program ends, so references and pointers into it stay
// valid. The rows hold string_views, so their texts must last as long, as literals do.
const std::vector<Subcommand>& Subcommands() {
    // Add later commands here, in the order the help shows them.
    static const std::vector<Subcommand> table = {
        {"prefs",
         "list|get KEY|set KEY VALUE|set KEY --file FILE|-|set-field GameData FIELD VALUE|delete KEY [--data-dir DIR]",
         "read and change the saved settings (the record of progress is the key GameData; set-field changes one "
         "of its fields and keeps the rest; --file takes the value from a file, - from the standard input, as "
         "its bytes are)",
         Prefs},
        {"check-content", "[--content DIR] [--verbose]",
         "load every scene, template and asset and report each problem with its file and JSON path",
         RunCheckContent},
        {"events", "[--data-dir DIR] [--service S] [--name N] [--run last|all] [--json|--csv]",
         "list the analytics, attribution and ad-revenue events that runs recorded (events.db)", RunEvents},
        {"solve", "[--content DIR] [C-L | all] [--max-actions N] [--script-dir DIR]",
         "search every way through levels: whether each can be won, its shortest win, the moves that lose "
         "and the dead ends",
         RunSolve},
        {"snap", "[--content DIR] FILE...",
         "put the objects of content files that have a snap grid (SnapPosition) on it, in the files", RunSnap},
        {"report", "[--data-dir DIR] [--out FILE.html]",
         "what players did: the level funnel, times, hints, ads and revenue, as tables and a page", RunReport},
        {"reference", "[--markdown]",
         "every component, value, asset kind and enumeration of the content format: fields with their types, "
         "defaults and what they refer to, and the operations of callback lists (docs/reference.md is the "
         "--markdown output)",
         RunReference},
    };
    return table;
}

// Compares whole names, case included, and gives null for an unknown one. The pointer leads into
// the shared table: the caller does not own it.
const Subcommand* FindSubcommand(std::string_view name) {
    for (const Subcommand& c : Subcommands())
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace app
