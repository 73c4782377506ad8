// End to end: the guides (README.md and docs/*.md) and the program agree. Every command and option
// that `trinkit --help` and each command's `--help` print is listed in one guide's synopsis and
// described in the guides; no command line in a guide uses an option its command does not have;
// the guides' links lead to files and headings that exist, and every guide is linked from another;
// and the level that docs/levels.md makes from scratch, written out of the guide's own text, checks
// and solves as the guide shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/trinkit_runner.h"
#include "engine/testing/testing.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(TRINKIT_SOURCE_CONTENT).parent_path();

// The guides that describe the `trinkit` command itself; the others (building, benchmarks, the web
// and Android builds) also describe other programs, whose options are theirs.
const std::set<std::string> kCommandGuides = {"README.md", "docs/playing.md", "docs/levels.md", "docs/scripts.md",
                                              "docs/services.md"};

// A line of `trinkit` in a guide's code: a synopsis (with [optional] parts or alternatives) or an
// example of a call. The command is "" for a run of the game.
struct CommandLine {
    std::string guide;
    std::string command;
    std::string text;
    bool synopsis = false;
};

struct Guide {
    std::string name;  // relative to the source folder
    std::string prose;  // everything outside fenced code
    std::vector<CommandLine> commands;
};

std::set<std::string> OptionsIn(const std::string& text) {
    static const std::regex option("(^|[^A-Za-z0-9_-])(--[a-z][a-z0-9-]*)");
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) found.insert((*it)[2]);
    return found;
}

// The options written in `code spans` of prose: the ones the text describes.
std::set<std::string> DescribedOptions(const std::string& prose) {
    static const std::regex span("`([^`]+)`");
    std::set<std::string> found;
    for (std::sregex_iterator it(prose.begin(), prose.end(), span), end; it != end; ++it)
        for (const std::string& o : OptionsIn((*it)[1])) found.insert(o);
    return found;
}

Guide ReadGuide(const std::string& name) {
    Guide g{name, {}, {}};
    std::istringstream in(e2e::ReadText(kSource / name));
    bool code = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("```")) {
            code = !code;
            continue;
        }
        if (!code) {
            g.prose += line + "\n";
            continue;
        }
        line = line.substr(0, line.find(" #"));
        if (line.starts_with("$ ")) line = line.substr(2);
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && first > 0 && line[first] == '[' && !g.commands.empty() &&
            g.commands.back().synopsis) {
            g.commands.back().text += line.substr(first - 1);  // a synopsis continued
        } else if (line.starts_with("trinkit ")) {
            std::istringstream words(line);
            std::string word, command;
            words >> word >> command;
            if (command.starts_with("-") || command.starts_with("[")) command.clear();
            const bool synopsis = line.find_first_of("[|") != std::string::npos;
            g.commands.push_back({name, command, line, synopsis});
        }
    }
    return g;
}

std::vector<Guide> Guides() {
    std::vector<std::string> names = {"README.md"};
    for (const auto& entry : fs::directory_iterator(kSource / "docs"))
        if (entry.path().extension() == ".md") names.push_back("docs/" + entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<Guide> guides;
    for (const std::string& name : names) guides.push_back(ReadGuide(name));
    return guides;
}

// Every command and its options as the program's help prints them ("" is a run of the game).
std::map<std::string, std::set<std::string>> CommandsOfTheHelp() {
    const e2e::Result help = e2e::RunTrinkit("--help");
    EXPECT_EQ(help.code, 0) << help.output;
    const size_t commands = help.output.find("\ncommands:\n");
    EXPECT_NE(commands, std::string::npos) << help.output;
    std::map<std::string, std::set<std::string>> table;
    table[""] = OptionsIn(help.output.substr(0, commands));
    std::istringstream in(help.output.substr(commands));
    static const std::regex entry("^  trinkit ([a-z][a-z-]*)(.*)$");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, entry)) continue;
        std::set<std::string>& options = table[m[1]];
        options = OptionsIn(m[2]);
        // A command with a help of its own lists its options there; prefs prints the run's help.
        const e2e::Result own = e2e::RunTrinkit(std::string(m[1]) + " --help");
        EXPECT_EQ(own.code, 0) << m[1] << ": " << own.output;
        if (own.output != help.output) options.merge(OptionsIn(own.output));
    }
    EXPECT_GE(table.size(), 6u) << help.output;
    return table;
}

std::string Named(const std::string& command) { return command.empty() ? "trinkit" : "trinkit " + command; }

TEST(Guides, DescribeEveryCommandAndOptionThatTheHelpPrints) {
    const std::vector<Guide> guides = Guides();
    for (const auto& [command, options] : CommandsOfTheHelp()) {
        std::vector<const CommandLine*> synopses;
        for (const Guide& g : guides)
            for (const CommandLine& line : g.commands)
                if (line.synopsis && line.command == command) synopses.push_back(&line);
        if (synopses.size() != 1) {
            ADD_FAILURE() << Named(command) << " needs its synopsis in exactly one guide"
                          << (synopses.empty() ? "" : ", not also in " + synopses.back()->guide);
            continue;
        }
        const CommandLine& synopsis = *synopses.front();
        const std::set<std::string> listed = OptionsIn(synopsis.text);
        // A command's options are described beside its synopsis; a run's options, in the guide of
        // whoever uses them (a designer's in levels.md, a tester's in services.md).
        std::string prose;
        for (const Guide& g : guides)
            if (command.empty() ? kCommandGuides.contains(g.name) : g.name == synopsis.guide) prose += g.prose;
        const std::set<std::string> described = DescribedOptions(prose);
        for (const std::string& option : options) {
            EXPECT_TRUE(listed.contains(option))
                << synopsis.guide << ": the synopsis of " << Named(command) << " lacks " << option;
            EXPECT_TRUE(described.contains(option))
                << (command.empty() ? "no guide describes " : synopsis.guide + " does not describe ")
                << Named(command) << "'s " << option << " (in `code`)";
        }
    }
}

TEST(Guides, UseNoCommandOrOptionThatTheProgramDoesNotHave) {
    const auto table = CommandsOfTheHelp();
    std::set<std::string> every;
    for (const auto& [command, options] : table) every.insert(options.begin(), options.end());
    for (const Guide& g : Guides()) {
        for (const CommandLine& line : g.commands) {
            const auto known = table.find(line.command);
            if (known == table.end()) {
                ADD_FAILURE() << g.name << ": " << line.text << ": trinkit has no command " << line.command;
                continue;
            }
            for (const std::string& option : OptionsIn(line.text))
                EXPECT_TRUE(known->second.contains(option))
                    << g.name << ": " << line.text << ": " << Named(line.command) << " has no " << option;
        }
        if (!kCommandGuides.contains(g.name)) continue;
        for (const std::string& option : DescribedOptions(g.prose))
            EXPECT_TRUE(every.contains(option)) << g.name << " describes " << option << ", which no command has";
    }
}

// GitHub's anchor of a heading: lower case, spaces as hyphens, other punctuation left out.
std::string Anchor(const std::string& heading) {
    std::string anchor;
    for (char c : heading) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')
            anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

std::set<std::string> Anchors(const Guide& g) {
    std::set<std::string> anchors;
    std::istringstream in(g.prose);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("#")) anchors.insert(Anchor(line.substr(line.find_first_not_of('#') + 1)));
    return anchors;
}

// Every guide can be found, too: README.md or another guide links to it.
TEST(Guides, LinksLeadToFilesAndHeadingsThatExist) {
    const std::vector<Guide> guides = Guides();
    std::set<std::string> linked;
    std::map<std::string, std::set<std::string>> anchors;
    for (const Guide& g : guides) anchors[g.name] = Anchors(g);
    static const std::regex span("`[^`]*`"), link("\\]\\(([^)#\\s]*)(#[^)\\s]*)?\\)");
    for (const Guide& g : guides) {
        const std::string text = std::regex_replace(g.prose, span, "");
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            const std::string path = (*it)[1], anchor = (*it)[2];
            if (path.find("://") != std::string::npos) continue;
            const std::string target =
                path.empty() ? g.name : (fs::path(g.name).parent_path() / path).lexically_normal().string();
            if (target != g.name) linked.insert(target);
            if (!fs::exists(kSource / target)) {
                ADD_FAILURE() << g.name << ": " << (*it)[0] << ": there is no " << target;
            } else if (!anchor.empty()) {
                EXPECT_TRUE(anchors.contains(target) && anchors[target].contains(anchor.substr(1)))
                    << g.name << ": " << (*it)[0] << ": " << target << " has no heading " << anchor;
            }
        }
    }
    for (const Guide& g : guides)
        EXPECT_TRUE(g.name == "README.md" || linked.contains(g.name)) << "no guide links to " << g.name;
}

// The files a guide shows, each as a line `PATH`: followed by a code block, by their paths.
std::map<std::string, std::string> ShownFiles(const std::string& guide) {
    std::map<std::string, std::string> files;
    std::istringstream in(e2e::ReadText(kSource / guide));
    static const std::regex name("`([^`]+)`:");
    std::smatch m;
    std::string path;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_match(line, m, name)) {
            path = m[1];
        } else if (!path.empty() && line.starts_with("```")) {
            std::string& text = files[path];
            while (std::getline(in, line) && !line.starts_with("```")) text += line + "\n";
            path.clear();
        } else if (!line.empty()) {
            path.clear();
        }
    }
    return files;
}

// The commands a guide's code shows after "$ ", each with the output shown under it in its block.
std::vector<std::pair<std::string, std::string>> ShownRuns(const std::string& guide) {
    std::vector<std::pair<std::string, std::string>> runs;
    std::istringstream in(e2e::ReadText(kSource / guide));
    bool code = false, output = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("```")) {
            code = !code;
            output = false;
        } else if (code && line.starts_with("$ ")) {
            runs.emplace_back(line.substr(2), "");
            output = true;
        } else if (output) {
            runs.back().second += line + "\n";
        }
    }
    return runs;
}

// An output without what changes from run to run and with the game's content: seconds taken, and
// how many files the content has.
std::string Steady(const std::string& output) {
    static const std::regex seconds("[0-9]+\\.[0-9]+ s\\b"), files("in [0-9]+ files");
    return std::regex_replace(std::regex_replace(output, seconds, "_ s"), files, "in _ files");
}

TEST(Guides, TheLevelMadeFromScratchChecksAndSolvesAsTheGuideShows) {
    const std::string guide = "docs/levels.md";
    const auto files = ShownFiles(guide);
    ASSERT_GE(files.size(), 2u) << guide << " shows no level's files";
    engine::testing::TempDir dir;
    for (const auto& [path, text] : files) dir.Write("mylevels/" + path, text);
    std::set<std::string> commands;
    for (const auto& [line, shown] : ShownRuns(guide)) {
        ASSERT_TRUE(line.starts_with("trinkit ")) << line;
        std::string args = line.substr(8);
        commands.insert(args.substr(0, args.find(' ')));
        const size_t folder = args.find(" mylevels");
        if (folder != std::string::npos) args.replace(folder + 1, 8, e2e::Quote(dir.Path() / "mylevels"));
        const e2e::Result r = e2e::RunTrinkit(args);
        EXPECT_EQ(r.code, 0) << line << "\n" << r.output;
        EXPECT_EQ(Steady(r.output), Steady(shown)) << line;
    }
    EXPECT_TRUE(commands.contains("check-content") && commands.contains("solve"))
        << guide << " shows no check-content and solve of its level";
}

}  // namespace
