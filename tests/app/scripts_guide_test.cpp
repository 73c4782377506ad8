// docs/scripts.md lists the input scripts' commands as the program reads them: every command with
// its usage, and no command that the program does not have.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "engine/content/files.h"

namespace app {
namespace {

// The code spans of the list under the guide's "## Commands".
std::set<std::string> ListedCommands() {
    std::string guide;
    engine::ReadWholeFile(std::filesystem::path(TRINKIT_SOURCE_CONTENT).parent_path() / "docs/scripts.md", guide);
    std::istringstream in(guide);
    std::string list;
    bool section = false, item = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("## ")) section = line == "## Commands";
        item = section && (line.starts_with("- ") || (item && line.starts_with("  ")));
        if (item) list += line + "\n";
    }
    static const std::regex span("`([^`]+)`");
    std::set<std::string> spans;
    for (std::sregex_iterator it(list.begin(), list.end(), span), end; it != end; ++it) spans.insert((*it)[1]);
    return spans;
}

// A usage as the guide writes it: whole ("focus on|off"), or one span per choice of its first
// argument ("ad close|click|accept|reject" as "ad close", "ad click", ...).
std::vector<std::string> Spellings(const std::string& usage) {
    std::vector<std::string> spellings = {usage};
    const size_t space = usage.find(' ');
    if (space == std::string::npos) return spellings;
    const std::string name = usage.substr(0, space), rest = usage.substr(space + 1);
    const std::string first = rest.substr(0, rest.find(' ')), after = rest.substr(first.size());
    for (size_t at = 0; first.find('|') != std::string::npos && at <= first.size();) {
        const size_t bar = std::min(first.find('|', at), first.size());
        spellings.push_back(name + " " + first.substr(at, bar - at) + after);
        at = bar + 1;
    }
    return spellings;
}

TEST(ScriptsGuide, ListsEveryCommandWithItsUsageAndNoOther) {
    const std::set<std::string> listed = ListedCommands();
    ASSERT_FALSE(listed.empty()) << "docs/scripts.md has no list of commands under \"## Commands\"";
    const ScriptCommands commands = ScriptCommands::Standard();
    std::set<std::string> known;
    for (const ScriptCommand& c : commands.All()) {
        const std::vector<std::string> spellings = Spellings(c.usage);
        known.insert(spellings.begin(), spellings.end());
        bool whole = listed.contains(c.usage), eachChoice = spellings.size() > 1;
        for (size_t i = 1; i < spellings.size(); ++i) eachChoice = eachChoice && listed.contains(spellings[i]);
        EXPECT_TRUE(whole || eachChoice) << "docs/scripts.md does not list `" << c.usage << "`";
    }
    for (const std::string& span : listed)
        EXPECT_TRUE(known.contains(span)) << "docs/scripts.md lists `" << span << "`, which no command reads as such";
}

}  // namespace
}  // namespace app
