// The game's content rules on small content folders: result sequences that start themselves again
// with no wait between, and popup templates without a root object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/testing/testing.h"
#include "game/content_check/content_check.h"

using namespace engine;
namespace et = engine::testing;
namespace cc = game::content_check;

namespace {

// Writes small content folders into a temporary directory, runs the game's content rules over them
// and compares the problems found with the expected texts. Sequence and Starting return JSON
// pieces that a test nests into one Level.json, and ProblemsIn then checks that folder. A file
// must be written before ProblemsIn is called, and a test may write it again and check once more.
std::string Sequence(const std::string& name, const std::string& results) {
    return R"({ "name": ")" + name + R"(", "components": [ { "type": "ResultSequence", "results": [ )" +
           results + " ] } ] }";
}

// The interval is pasted in as raw JSON, so "0.25" becomes the number 0.25. The sequence argument
// is the name of the scene object that carries the ResultSequence, not of the component.
std::string Starting(const std::string& sequence, const std::string& interval = "0") {
    return R"({ "type": "CallbackResult", "interval": )" + interval + R"(, "onHappen": [
             { "target": ")" + sequence + R"(", "call": "ResultSequence.Happen" } ] })";
}

// The explicit 0 makes this a result that adds no wait. The cases that leave the interval out
// expect no report, so a missing interval counts as a wait there.
const std::string kFade = R"({ "type": "FadeSpriteRenderer", "interval": 0 })";

class ContentRulesTest : public ::testing::Test {
  protected:
    // The problems the game's rules find in one file of the folder, as "json path: message".
    std::vector<std::string> ProblemsIn(const std::string& file) {
        // A new harness for each call, so a Level.json rewritten between two calls is read again.
        et::Harness h(et::HarnessOptions{.contentDirs = {content.Path()}});
        std::vector<std::string> out;
        // Problems in other files of the folder are dropped, so an empty result speaks only for
        // the file asked about.
        for (const auto& p : cc::CheckContent(h.GetEngine().GetResources(), cc::GameRules()))
            if (p.file == file) out.push_back(p.jsonPath + ": " + p.message);
        return out;
    }
    et::TempDir content;
};

// The whole list is compared, so the order of the problems counts too. Each sequence on a cycle
// gets its own problem, told from its own start: 'ping' -> 'pong' -> 'ping' and 'pong' -> 'ping'
// -> 'pong'. The bystander starts ping but nothing leads back to it, so it is not reported.
TEST_F(ContentRulesTest, ASequenceThatStartsItselfAgainWithoutAWaitIsReported) {
    const std::string repeat = ": it would repeat every frame; give one of these results an interval above 0";
    struct Case {
        const char* what;
        std::vector<std::string> sequences;
        std::vector<std::string> problems;
    } cases[] = {
        {"itself", {Sequence("loop", kFade + ", " + Starting("loop"))},
         {"children[0](loop).components[0].results: the result sequence starts itself again with no wait between "
          "('loop' -> 'loop')" + repeat}},
        {"through another",
         {Sequence("ping", Starting("pong")), Sequence("pong", kFade + ", " + Starting("ping")),
          Sequence("bystander", Starting("ping"))},
         {"children[0](ping).components[0].results: the result sequence starts itself again with no wait between "
          "('ping' -> 'pong' -> 'ping')" + repeat,
          "children[1](pong).components[0].results: the result sequence starts itself again with no wait between "
          "('pong' -> 'ping' -> 'pong')" + repeat}},
        {"after a wait", {Sequence("tick", kFade + ", " + Starting("tick", "0.25"))}, {}},
        {"after a wait before the call",
         {Sequence("tock", R"({ "type": "FadeSpriteRenderer" }, )" + Starting("tock"))}, {}},
        {"a wait in the other sequence",
         {Sequence("a", Starting("b")), Sequence("b", R"({ "type": "FadeSpriteRenderer" }, )" + Starting("a"))},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string children;
        // The order of the sequences gives the index in the expected path: ping becomes
        // children[0] and pong children[1].
        for (const auto& s : c.sequences) children += (children.empty() ? "" : ", ") + s;
        content.Write("templates/Level.json", R"({ "name": "Level", "children": [ )" + children + " ] }");
        EXPECT_EQ(ProblemsIn("templates/Level.json"), c.problems);
    }
}

// The table at (1, 2, 0) fits the default grid and gives no problem. For the lamp, x 0.26 goes to
// 0.5, the nearest multiple of 0.5; y has snap 0 and stays 0.26; z 2.5 lies halfway between 2 and
// 3 and goes to 2.
TEST_F(ContentRulesTest, AnObjectOffItsSnapGridIsAWarning) {
    content.Write("templates/Level.json", R"({ "name": "Level", "children": [
        { "name": "table", "transform": { "position": [1, 2, 0] }, "components": [ { "type": "SnapPosition" } ] },
        { "name": "lamp", "transform": { "position": [0.26, 0.26, 2.5] },
          "components": [ { "type": "SnapPosition", "snap": [0.5, 0, 1] } ] } ] })");
    EXPECT_EQ(ProblemsIn("templates/Level.json"),
              std::vector<std::string>{"children[1](lamp).components[0]: the object 'lamp' lies off its snap "
                                       "grid (0.5, 0, 1): at (0.26, 0.26, 2.5), on the grid (0.5, 0.26, 2) (trinkit "
                                       "snap templates/Level.json puts it there)"});
}

TEST_F(ContentRulesTest, AShakeFromACallbackListNeedsBothItsArguments) {
    const std::string camera = R"({ "name": "Camera", "components": [ { "type": "CameraShake" } ] })";
    // The args text follows the call's closing quote directly, so it must bring its own leading
    // comma or be empty.
    auto level = [&](const std::string& args) {
        return R"({ "name": "Level", "children": [ )" + camera + R"(, { "name": "t", "components": [
            { "type": "MultipleWinCondition", "onAllSatisfy": [
              { "target": "Camera", "call": "CameraShake.ShakePosition")" + args + " } ] } ] } ] }";
    };
    content.Write("templates/Level.json", level(R"(, "args": [0.3, 0.2])"));
    EXPECT_EQ(ProblemsIn("templates/Level.json"), std::vector<std::string>{});
    content.Write("templates/Level.json", level(R"(, "args": [0.3])"));
    // An ASSERT, because the next check indexes element 0 and an empty list has none.
    ASSERT_EQ(ProblemsIn("templates/Level.json").size(), 1u);
    EXPECT_NE(ProblemsIn("templates/Level.json")[0].find("expected a list of two arguments: [a number, a number], found a list of 1"), std::string::npos)
        << ProblemsIn("templates/Level.json")[0];
    // With no "args" member at all the message is a different one from that for a list that is too
    // short.
    content.Write("templates/Level.json", level(""));
    ASSERT_EQ(ProblemsIn("templates/Level.json").size(), 1u);
    EXPECT_NE(ProblemsIn("templates/Level.json")[0].find("CameraShake.ShakePosition needs two arguments"),
              std::string::npos)
        << ProblemsIn("templates/Level.json")[0];
}

TEST_F(ContentRulesTest, APopupTemplateWithoutARootObjectIsReported) {
    content.Write("resources/PopupWin.json", R"({ "objects": [] })");
    // The problem concerns the whole file, so its JSON path is empty and the text starts with the
    // colon.
    EXPECT_EQ(ProblemsIn("resources/PopupWin.json"),
              std::vector<std::string>{": the popup template has no root object: the popup cannot open"});
}

}  // namespace
