// The content check's report: the levels per chapter must lead somewhere, and JSON paths name the
// objects they pass.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/testing/testing.h"
#include "game/content_check/content_check.h"
#include "engine/content/named_path.h"

namespace et = engine::testing;
namespace cc = game::content_check;

namespace {

// What the check says about the levels per chapter in a core of its own, as "json path: message",
// warnings marked; missing level configurations are another rule's.
std::vector<std::string> LevelSetProblems(const std::string& levelAmount) {
    et::TempDir content;
    // The argument is pasted in as raw JSON, so callers pass text such as "[12, 0]". ConfigManager
    // is the only component, which is why the expected paths begin with components[0].
    content.Write("templates/Core.json",
                  R"({ "name": "Core", "components": [ { "type": "ConfigManager", "LevelAmount": )" + levelAmount +
                      " } ] }");
    et::Harness h(et::HarnessOptions{.contentDirs = {content.Path()}});
    std::vector<std::string> out;
    for (const auto& p : cc::CheckContent(h.GetEngine().GetResources(), cc::GameRules())) {
        // The missing configurations are recognised by their wording alone. If that message is
        // reworded, they will turn up in the lists below and the cases will fail.
        if (p.file != "templates/Core.json" || p.message.find("no level configuration that loads") != std::string::npos)
            continue;
        out.push_back(p.jsonPath + ": " + (p.level == engine::LogLevel::Warning ? "warning: " : "") + p.message);
    }
    return out;
}

// Paths count chapters from zero and messages from one, so LevelAmount[1] is chapter 2. The first
// chapter needs an 11th level, since finishing the last chapter leads there: [10, 5] is reported,
// while [11] passes even without a second chapter.
TEST(LevelSetRules, TheLevelsPerChapterLeadSomewhere) {
    const std::string at = "components[0].LevelAmount";
    struct Case {
        std::string levelAmount;
        std::vector<std::string> problems;
    } cases[] = {
        {"[]", {at + ": no chapters: the game has no level to play"}},
        {"[12, 0]",
         {at + "[1]: chapter 2 declares no levels: the game moves on to its level 1, which does not exist"}},
        {"[3]",
         {at + "[0]: chapter 1 declares 3 levels, but it counts as 10 until the last chapter is done: a player who "
               "passes its level 3 goes on to level 4, which does not exist"}},
        {"[10, 5]",
         {at + "[0]: chapter 1 declares 10 levels: a player who finishes the last chapter is sent on to "
               "chapter 1's level 11, which does not exist (the first chapter's levels after its 10th open once the "
               "last chapter is done)"}},
        {"[11]", {}},
        {"[12, 10]", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelAmount);
        // Compares the whole list, so an extra problem or another order fails as well. An empty
        // list means that nothing is left after the filter above.
        EXPECT_EQ(LevelSetProblems(c.levelAmount), c.problems);
    }
}

// Everything the check reports about one core file.
std::vector<engine::ContentProblem> CoreProblems(const std::string& core) {
    et::TempDir content;
    content.Write("templates/Core.json", core);
    et::Harness h(et::HarnessOptions{.contentDirs = {content.Path()}});
    // Unlike LevelSetProblems, this keeps the missing level configurations, and they count towards
    // the totals expected below.
    std::vector<engine::ContentProblem> out;
    for (auto& p : cc::CheckContent(h.GetEngine().GetResources(), cc::GameRules()))
        if (p.file == "templates/Core.json") out.push_back(std::move(p));
    return out;
}

// Builds a list one chapter longer than its argument: 3 gives "[12, 0, 0, 0]". The leading 12
// keeps the first chapter's own length from being reported.
std::string Chapters(int withoutLevels) {
    std::string list = "[12";
    for (int i = 0; i < withoutLevels; ++i) list += ", 0";
    return list + "]";
}

TEST(LevelSetRules, AFileListsItsFirstHundredProblemsAndCountsTheRestWhoeverFoundThem) {
    // The rules' own problems: chapter 1's missing level, then a chapter without levels each.
    auto problems = CoreProblems(R"({ "name": "Core", "components": [ { "type": "ConfigManager", "LevelAmount": )" +
                                 Chapters(300) + " } ] }");
    // One missing level and 300 empty chapters make 301 problems: 100 are listed and one closing
    // line stands for the other 201. The size is asserted because the lines after it index into
    // the list.
    ASSERT_EQ(problems.size(), engine::kMaxProblemsPerFile + 1);
    // Entry 0 is chapter 1's missing level, so entry 99 is the 99th empty chapter, at index 99 of
    // the list.
    EXPECT_EQ(problems[99].jsonPath, "components[0].LevelAmount[99]");
    EXPECT_EQ(problems.back().ToString(),
              "templates/Core.json: and 201 more problems in this file (the first 100 are listed)");
    EXPECT_EQ(problems.back().level, engine::LogLevel::Error);

    // A file whose read filled the list: the check's list is the read's, with its one last line.
    std::string members;
    // Makes 153 unknown members, m0 to m152, with a comma before each but the first.
    for (int i = 0; i < 153; ++i) members += (i ? ", \"m" : "\"m") + std::to_string(i) + "\": 1";
    problems = CoreProblems(R"({ "name": "Core", "transform": {)" + members +
                            R"(}, "components": [ { "type": "ConfigManager", "LevelAmount": )" + Chapters(3) +
                            " } ] }");
    ASSERT_EQ(problems.size(), engine::kMaxProblemsPerFile + 1);
    EXPECT_EQ(problems[0].message, "a transform has no member 'm0'");
    // The 53 is 153 less the 100 listed. The problems that Chapters(3) would bring are not in the
    // count, as the read had already filled the list.
    EXPECT_EQ(problems.back().ToString(),
              "templates/Core.json: and 53 more problems in this file (the first 100 are listed)");
}

TEST(NamedPaths, APathNamesTheObjectsItPassesAsFarAsTheFileGoes) {
    // Among Level's children, index 1 has no name on purpose, and index 2 has a named child of its
    // own, so that names are tested at three depths.
    const nlohmann::json scene = nlohmann::json::parse(R"({ "objects": [
        { "name": "Level", "children": [
            { "name": "lamp", "components": [ { "type": "Clickable" } ] },
            { "components": [] },
            { "name": "shelf", "children": [ { "name": "cup" } ] } ] } ] })");
    // A name is added only where the path reaches an object that has one. Whatever cannot be
    // followed, such as an index past the end, one that is no number or an unclosed bracket, is
    // copied through unchanged, and the names found before it stay.
    struct Case {
        std::string path, named;
    } cases[] = {
        {"objects[0].children[0].components[0].onClick[2].target",
         "objects[0](Level).children[0](lamp).components[0].onClick[2].target"},
        {"objects[0].children[2].children[0]", "objects[0](Level).children[2](shelf).children[0](cup)"},
        {"objects[0].children[1].components", "objects[0](Level).children[1].components"},  // no name
        {"objects[0].children[7].name", "objects[0](Level).children[7].name"},            // past the end
        {"objects[0].children[x]", "objects[0](Level).children[x]"},
        {"objects[0].children[1", "objects[0](Level).children[1"},
        {"LevelAmount[0]", "LevelAmount[0]"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::WithObjectNames(scene, c.path), c.named) << c.path;
}

}  // namespace
