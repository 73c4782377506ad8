// End to end: `trinkit check-content` on small broken content folders, one per kind of problem,
// and on the game's own content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/trinkit_runner.h"

namespace {

using e2e::Quote;
using e2e::Result;

// Ends in a slash, so a test appends the bare name of a case folder. The string also becomes part
// of expected messages that print the folder, so it has to be spelled as the command prints it.
const std::string kCases = std::string(TRINKIT_TEST_DATA) + "/check/";

// Checks one case folder on its own: it stands in for the game's content.
Result CheckOnly(const std::string& folder) {
    // The path goes through the environment because no argument names the folder here: `--content`
    // would lay it over the game's content instead. The final 1 overwrites a value that is already
    // set.
    setenv("TRINKIT_CONTENT_DIR", (kCases + folder).c_str(), 1);
    Result r = e2e::RunTrinkit("check-content");
    // Cleared before returning, since the variable belongs to the whole test process: left set,
    // later tests that mean the game's own content would check this case folder.
    unsetenv("TRINKIT_CONTENT_DIR");
    return r;
}

// One case: a folder below kCases and every problem it must yield. The list has to be complete,
// because its size is also the count expected in the summary. The folder doubles as the test's
// name, so it must be unique and made of letters, digits and underscores.
struct Expected {
    std::string folder;
    std::vector<std::string> lines;  // each printed line starts with "file: json path: "
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Expected; a failing case is then shown by its folder.
void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.folder;
}

class CheckContentCase : public ::testing::TestWithParam<Expected> {};

TEST_P(CheckContentCase, ReportsEachProblemWithItsPlaceAndFails) {
    const Expected& e = GetParam();
    Result r = CheckOnly(e.folder);
    EXPECT_EQ(r.code, 1) << r.output;
    // The lines may come in any order. The added newline pins the end of each message, so extra
    // text after it fails the test.
    for (const auto& line : e.lines)
        EXPECT_NE(r.output.find(line + "\n"), std::string::npos) << line << "\n" << r.output;
    // The count catches a problem that the loop above did not look for. Three lines, as in
    // "reference", expect "check-content: 3 problems"; the single line of "popups" expects
    // "check-content: 1 problem".
    std::string summary = "check-content: " + std::to_string(e.lines.size()) +
                          (e.lines.size() == 1 ? " problem\n" : " problems\n");
    EXPECT_NE(r.output.find(summary), std::string::npos) << r.output;
}

const std::string kBroken = "templates/Broken.json: ";

// Adjacent string literals join into one message, so only a comma starts the next expected line.
// One mistake can give several lines: in "levels", the absent third level is reported both as a
// configuration that does not load and as a level the player would run past.
INSTANTIATE_TEST_SUITE_P(
    Problems, CheckContentCase,
    ::testing::Values(
        Expected{"reference",
                 {kBroken + "children[0](lamp).components[0].sprite: there is no asset 'sprites/lamp.svg'",
                  kBroken + "children[0](lamp).components[2].onClick[0].target: there is no object 'nowhere'",
                  kBroken + "children[1](copy).template: there is no asset 'templates/Missing.json'"}},
        Expected{"unknown",
                 {kBroken + "children[0](ghost).components[0].type: there is no component type 'Teleporter'",
                  kBroken + "children[1](key).components[0]: SpriteRenderer has no field 'glow'",
                  kBroken + "children[1](key).components[2].onReachReceiver[0].call: SceneObject has no operation "
                            "'Explode' (it has: SetActive)"}},
        Expected{
            "types",
            {kBroken + "children[0](key).transform.position: expected a vector [x, y, z], found a list of 3",
             kBroken + "children[0](key).components[0].sortingOrder: expected an integer, found the text \"top\"",
             kBroken + "children[0](key).components[1].radius: expected a number, found a list of 1",
             kBroken + "children[0](key).components[2].id: expected an integer, found the text \"one\""}},
        Expected{"levels",
                 {"templates/Core.json: components[0].LevelAmount[0]: chapter 1 declares 3 levels, but there "
                  "is no "
                  "level configuration that loads at resources/Chapter 1/Level_3.json",
                  "templates/Core.json: components[0].LevelAmount[0]: chapter 1 declares 3 levels, but it counts "
                  "as 10 until the last chapter is done: a player who passes its level 3 goes on to level 4, "
                  "which does not exist",
                  "resources/Chapter 1/Level_2.json: template: the level template 'templates/Lost.json' has "
                  "no result "
                  "sequence that ends in Win: the level cannot be won"}},
        Expected{
            "picking",
            {kBroken + "children[0](lamp).components[0]: the pointer picks a Clickable by its 2D collider, but the "
                       "object 'lamp' has none",
             kBroken + "children[1](wall).components[0]: the object 'wall' has a collider but no item (Clickable, "
                       "Draggable, Receiver, MultipleReceiver) for the pointer to pick"}},
        Expected{
            "receivers",
            {kBroken + "children[1](door).components[1].id: no draggable here carries the id 5: nothing can be "
                       "dropped on it",
             kBroken + "children[2](box).components[1].ids[1]: no draggable here carries the id 7: nothing can be "
                       "dropped on it"}},
        Expected{"popups",
                 {"resources/PopupWin.json: the root of a popup template needs a popup component (one "
                  "derived from "
                  "PopupBase)"}}),
    [](const ::testing::TestParamInfo<Expected>& param) { return param.param.folder; });

// The whole output is compared, so even a warning would fail this. The 3 depends on what the
// "sound" folder holds.
TEST(CheckContent, SoundContentPassesAndSaysHowMuchWasChecked) {
    Result r = CheckOnly("sound");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output, "check-content: no problems in 3 files\n");
}

TEST(CheckContent, AnOverlayFolderIsCheckedTogetherWithTheGamesContent) {
    Result r = e2e::RunTrinkit("check-content --content " + Quote(kCases + "receivers"));
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find(kBroken + "children[1](door).components[1].id: no draggable here carries the id 5"),
              std::string::npos)
        << r.output;
    // A template that no level names is never played.
    EXPECT_NE(r.output.find(kBroken + "this file of " + kCases + "receivers replaces no file of the game's content"),
              std::string::npos)
        << r.output;
    // The two receiver problems that the folder gives when checked alone, plus the file that
    // replaces nothing.
    EXPECT_NE(r.output.find("check-content: 3 problems"), std::string::npos) << r.output;
}

// A designer's folder with a changed level, the picture it uses, a level configuration in a
// folder the game never looks in, and a picture nothing uses.
TEST(CheckContent, AnOverlayFileThatReplacesNothingAndIsUsedByNothingIsReported) {
    const std::string dir = kCases + "overlay";
    const std::string unread =
        " replaces no file of the game's content and nothing uses it, so the game never reads it: is it in the "
        "right folder?\n";
    Result r = e2e::RunTrinkit("check-content --content " + Quote(dir));
    EXPECT_EQ(r.code, 1) << r.output;
    // The folder is spelled "Chapter1", without the space of "resources/Chapter 1/", so the file
    // matches none of the game's.
    EXPECT_NE(r.output.find("resources/Chapter1/Level_2.json: this file of " + dir + unread), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("sprites/overlay/rug.svg: this file of " + dir + unread), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("doormat.svg"), std::string::npos) << r.output;  // the changed level uses it
    // Without `--verbose` the replaced files are not listed. The slash tells such a listing, which
    // goes on with a path, from the "replaces no file" messages expected above.
    EXPECT_EQ(r.output.find(" replaces /"), std::string::npos) << r.output;
    // Just the misplaced configuration and the unused rug: neither the changed level nor its
    // doormat counts.
    EXPECT_NE(r.output.find("check-content: 2 problems"), std::string::npos) << r.output;

    Result verbose = e2e::RunTrinkit("check-content --verbose --content " + Quote(dir));
    EXPECT_NE(verbose.output.find(dir + "/templates/levels/chapter1/Level_2.json replaces " +
                                  std::string(TRINKIT_SOURCE_CONTENT) + "/templates/levels/chapter1/Level_2.json\n"),
              std::string::npos)
        << verbose.output;
}

// Sound but for warnings, which are printed and do not fail the check.
TEST(CheckContent, TheGamesOwnContentIsSound) {
    Result r = e2e::RunTrinkit("check-content");
    EXPECT_EQ(r.code, 0) << r.output;
    std::istringstream lines(r.output);
    // Searching backwards from position 0 can match only at the start of the line, so this accepts
    // the "no problems" summary or a warning and rejects everything else.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.rfind("check-content: no ", 0) == 0 || line.find(": warning: ") != std::string::npos)
            << line;
}

TEST(CheckContent, BadArgumentsAreUsageErrors) {
    // Code 2 keeps a wrong command line apart from code 1, which means that problems were found in
    // the content. An unknown option, an option without its value and a folder that does not exist
    // all count as the former.
    EXPECT_EQ(e2e::RunTrinkit("check-content --wobble").code, 2);
    EXPECT_EQ(e2e::RunTrinkit("check-content --content").code, 2);
    Result missing = e2e::RunTrinkit("check-content --content /nonexistent/folder");
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.output.find("does not exist"), std::string::npos) << missing.output;
    EXPECT_EQ(e2e::RunTrinkit("check-content --help").code, 0);
}

}  // namespace
