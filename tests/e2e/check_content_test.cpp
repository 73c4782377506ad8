// End to end: `trinkit check-content` on small broken content folders, one per kind of problem,
// and on the game's own content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/trinkit_runner.h"

namespace {

using e2e::Quote;
using e2e::Result;

const std::string kCases = std::string(TRINKIT_TEST_DATA) + "/check/";

// Checks one case folder on its own: it stands in for the game's content.
Result CheckOnly(const std::string& folder) {
    setenv("TRINKIT_CONTENT_DIR", (kCases + folder).c_str(), 1);
    Result r = e2e::RunTrinkit("check-content");
    unsetenv("TRINKIT_CONTENT_DIR");
    return r;
}

struct Expected {
    std::string folder;
    std::vector<std::string> lines;  // each printed line starts with "file: json path: "
};

void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.folder;
}

class CheckContentCase : public ::testing::TestWithParam<Expected> {};

TEST_P(CheckContentCase, ReportsEachProblemWithItsPlaceAndFails) {
    const Expected& e = GetParam();
    Result r = CheckOnly(e.folder);
    EXPECT_EQ(r.code, 1) << r.output;
    for (const auto& line : e.lines)
        EXPECT_NE(r.output.find(line + "\n"), std::string::npos) << line << "\n" << r.output;
    std::string summary = "check-content: " + std::to_string(e.lines.size()) +
                          (e.lines.size() == 1 ? " problem\n" : " problems\n");
    EXPECT_NE(r.output.find(summary), std::string::npos) << r.output;
}

const std::string kBroken = "templates/Broken.json: ";

INSTANTIATE_TEST_SUITE_P(
    Problems, CheckContentCase,
    ::testing::Values(
        Expected{"reference",
                 {kBroken + "children[0].components[0].sprite: there is no asset 'sprites/lamp.svg'",
                  kBroken + "children[0].components[2].onClick[0].target: there is no object 'nowhere'",
                  kBroken + "children[1].template: there is no asset 'templates/Missing.json'"}},
        Expected{"unknown",
                 {kBroken + "children[0].components[0].type: there is no component type 'Teleporter'",
                  kBroken + "children[1].components[0]: SpriteRenderer has no field 'glow'",
                  kBroken + "children[1].components[2].onReachReceiver[0].call: SceneObject has no operation "
                            "'Explode' (it has: SetActive)"}},
        Expected{
            "types",
            {kBroken + "children[0].transform.position: expected a vector [x, y, z], found a list of 3",
             kBroken + "children[0].components[0].sortingOrder: expected an integer, found the text \"top\"",
             kBroken + "children[0].components[1].radius: expected a number, found a list of 1",
             kBroken + "children[0].components[2].id: expected an integer, found the text \"one\""}},
        Expected{"levels",
                 {"templates/Core.json: components[0].LevelAmount[0]: chapter 1 declares 3 levels, but there "
                  "is no "
                  "sound level configuration at resources/Chapter 1/Level_3.json",
                  "resources/Chapter 1/Level_2.json: template: the level template 'templates/Lost.json' has "
                  "no result "
                  "sequence that ends in Win: the level cannot be won"}},
        Expected{
            "picking",
            {kBroken + "children[0].components[0]: the pointer picks a Clickable by its 2D collider, but the "
                       "object 'lamp' has none",
             kBroken + "children[1].components[0]: the object 'wall' has a collider but no item (Clickable, "
                       "Draggable, Receiver, MultipleReceiver) for the pointer to pick"}},
        Expected{
            "receivers",
            {kBroken + "children[1].components[1].id: no draggable here carries the id 5: nothing can be "
                       "dropped on it",
             kBroken + "children[2].components[1].ids[1]: no draggable here carries the id 7: nothing can be "
                       "dropped on it"}},
        Expected{"popups",
                 {"resources/PopupWin.json: the root of a popup template needs a popup component (one "
                  "derived from "
                  "PopupBase)"}}),
    [](const ::testing::TestParamInfo<Expected>& param) { return param.param.folder; });

TEST(CheckContent, SoundContentPassesAndSaysHowMuchWasChecked) {
    Result r = CheckOnly("sound");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output, "check-content: no problems in 3 files\n");
}

TEST(CheckContent, AnOverlayFolderIsCheckedTogetherWithTheGamesContent) {
    Result r = e2e::RunTrinkit("check-content --content " + Quote(kCases + "receivers"));
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find(kBroken + "children[1].components[1].id: no draggable here carries the id 5"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("check-content: 2 problems\n"), std::string::npos) << r.output;
}

TEST(CheckContent, TheGamesOwnContentIsSound) {
    Result r = e2e::RunTrinkit("check-content");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("check-content: no problems in "), std::string::npos) << r.output;
}

TEST(CheckContent, BadArgumentsAreUsageErrors) {
    EXPECT_EQ(e2e::RunTrinkit("check-content --wobble").code, 2);
    EXPECT_EQ(e2e::RunTrinkit("check-content --content").code, 2);
    Result missing = e2e::RunTrinkit("check-content --content /nonexistent/folder");
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.output.find("does not exist"), std::string::npos) << missing.output;
    EXPECT_EQ(e2e::RunTrinkit("check-content --help").code, 0);
}

}  // namespace
