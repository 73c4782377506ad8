/*
 * Checks the game's content as one command: it reads the arguments, makes sure the folders can be
 * used, builds a headless engine over them and hands its resources to the game's rules. The engine
 * lives in one inner block, and what the report needs is kept in variables outside it. Mistakes in
 * the arguments and folders that cannot be used return 2, content errors or no content return 1,
 * and warnings alone return 0.
 */
#include "app/check_content.h"

#include <filesystem>
#include <iostream>

#include "app/run.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "game/content_check/content_check.h"

namespace app {

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: trinkit check-content [--content DIR] [--verbose]\n"
    "  Loads every scene, template and asset and reports each problem with its file and JSON path.\n"
    "  Warnings are printed and do not fail the check.\n"
    "  --content DIR  a content folder searched before the game's own (as in a run); each of its files\n"
    "                 must replace a file of the game's or be used by one\n"
    "  --verbose      list the files that the content folder replaces\n";

std::string Count(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int RunCheckContent(const std::vector<std::string>& args) {
    fs::path overlay;
    bool verbose = false;
    // Arguments are read left to right and the first decisive one ends the command, so an unknown
    // option before `--help` gives the error and exit code 2, not the help.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (args[i] == "--verbose") {
            verbose = true;
            continue;
        }
        // As the last argument `--content` has no value and fails this test; it falls through to
        // the error below, which picks its wording for that case.
        if (args[i] == "--content" && i + 1 < args.size()) {
            overlay = args[++i];
            continue;
        }
        std::cerr << "trinkit: check-content: "
                  << (args[i] == "--content" ? "--content needs a value" : "unknown option: " + args[i])
                  << "\n\n"
                  << kUsage;
        return 2;
    }
    if (std::string why = overlay.empty() ? "" : PathProblem(overlay, PathKind::Folder, "the content folder");
        !why.empty()) {
        std::cerr << "trinkit: " << why << "\n";
        return 2;
    }

    // No content at all is a problem, not a pass: say where it was looked for.
    const fs::path builtIn = BuiltInContentDir();
    // Tells a folder that is not there (exit code 1, no content) from one that is there but cannot
    // be used (exit code 2).
    bool missing = false;
    if (std::string why = PathProblem(builtIn, PathKind::Folder, "the game's content folder", &missing); !why.empty()) {
        if (!missing) {
            std::cerr << "trinkit: " << why << "\n";
            return 2;
        }
        std::cout << "check-content: there is no content to check: " << why << "\n";
        return 1;
    }

    engine::EngineSettings settings;
    // The order matters: the folder given goes in before the built-in one because it is to be
    // searched first, so that its files replace the game's.
    if (!overlay.empty()) settings.contentDirs.push_back(overlay);
    settings.contentDirs.push_back(builtIn);
    settings.headless = true;
    settings.openStore = false;
    // The report below is the output; the loader's own log lines would say it all twice.
    engine::log::SetStderrEnabled(false);
    std::vector<engine::ContentProblem> problems;
    std::vector<std::string> replaced;
    size_t files = 0;
    {
        // The engine is destroyed at the end of this block, before stderr logging comes back on,
        // so what it logs while shutting down stays silent too.
        engine::Engine engine(settings);
        problems = game::content_check::CheckContent(engine.GetResources(), game::content_check::GameRules());
        files = engine.GetResources().ListFiles("").size();
        replaced = game::content_check::OverlayReplacements(engine.GetResources());
    }
    engine::log::SetStderrEnabled(true);

    if (verbose && !overlay.empty()) {
        for (const auto& line : replaced) std::cout << line << "\n";
        if (replaced.empty()) std::cout << "check-content: " << overlay << " replaces no file of the game's content\n";
    }
    for (const auto& p : problems) std::cout << p.ToString() << "\n";
    // Here the folders exist but list no file. Without this case an empty problem list would pass
    // as "no problems in 0 files" with exit code 0.
    if (files == 0) {
        std::cout << "check-content: there is no content to check: no files in";
        for (const auto& dir : settings.contentDirs) std::cout << " " << dir;
        std::cout << "\n";
        return 1;
    }
    size_t warnings = 0;
    // Each comparison adds 0 or 1, and any level other than Error counts as a warning. Five
    // problems, two of them errors, give 3 warnings and 2 errors, and so exit code 1.
    for (const auto& p : problems) warnings += p.level != engine::LogLevel::Error;
    const size_t errors = problems.size() - warnings;
    if (errors == 0) {
        if (warnings == 0)
            std::cout << "check-content: no problems in " << files << " files\n";
        else
            std::cout << "check-content: no errors in " << files << " files, " << Count(warnings, "warning", "warnings")
                      << "\n";
        return 0;
    }
    std::cout << "check-content: " << Count(errors, "problem", "problems")
              << (warnings ? " and " + Count(warnings, "warning", "warnings") : std::string()) << "\n";
    return 1;
}

}  // namespace app
