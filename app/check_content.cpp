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
    "usage: trinkit check-content [--content DIR]\n"
    "  Loads every scene, template and asset and reports each problem with its file and JSON path.\n"
    "  --content DIR  a content folder searched before the game's own (as in a run)\n";

}  // namespace

int RunCheckContent(const std::vector<std::string>& args) {
    fs::path overlay;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kUsage;
            return 0;
        }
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
    if (!overlay.empty() && !fs::is_directory(overlay)) {
        std::cerr << "trinkit: the content folder " << overlay << " does not exist\n";
        return 2;
    }

    // No content at all is a problem, not a pass: say where it was looked for.
    const fs::path builtIn = BuiltInContentDir();
    if (!fs::is_directory(builtIn)) {
        std::cout << "check-content: there is no content to check: the game's content folder " << builtIn
                  << " does not exist\n";
        return 1;
    }

    engine::EngineSettings settings;
    if (!overlay.empty()) settings.contentDirs.push_back(overlay);
    settings.contentDirs.push_back(builtIn);
    settings.headless = true;
    settings.openStore = false;
    // The report below is the output; the loader's own log lines would say it all twice.
    engine::log::SetStderrEnabled(false);
    std::vector<engine::ContentProblem> problems;
    size_t files = 0;
    {
        engine::Engine engine(settings);
        problems = game::content_check::CheckContent(engine.GetResources(), game::content_check::GameRules());
        files = engine.GetResources().ListFiles("").size();
    }
    engine::log::SetStderrEnabled(true);

    for (const auto& p : problems) std::cout << p.ToString() << "\n";
    if (files == 0) {
        std::cout << "check-content: there is no content to check: no files in";
        for (const auto& dir : settings.contentDirs) std::cout << " " << dir;
        std::cout << "\n";
        return 1;
    }
    if (problems.empty()) {
        std::cout << "check-content: no problems in " << files << " files\n";
        return 0;
    }
    std::cout << "check-content: " << problems.size() << (problems.size() == 1 ? " problem" : " problems")
              << "\n";
    return 1;
}

}  // namespace app
