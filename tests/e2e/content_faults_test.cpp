// End to end: an overlay folder whose first level is broken in a way that once took `trinkit`
// down (a tree nested 20,000 levels deep ran the loader out of stack; a number too large for any
// type escaped the loader as an exception) or slipped through (a fade from 1e39, which became
// infinity and then NaN while drawing). The run logs the problem and ends normally, and
// `check-content` reports it where it stands.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/testing/testing.h"

namespace {

using e2e::Quote;
using e2e::Result;

const std::string kLevel = "templates/levels/chapter1/Level_1.json";

// The game's first level with its first fade starting from `from`.
std::string FirstLevelFadingFrom(const std::string& from) {
    std::ifstream in(std::string(TRINKIT_SOURCE_CONTENT) + "/" + kLevel);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string fade = "\"from\": 0.72";
    size_t at = text.find(fade);
    if (at == std::string::npos) return "";
    return text.replace(at, fade.size(), "\"from\": " + from);
}

std::string NestedTree(int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "{\"name\": \"n\", \"children\": [\n";
        close += "]}";
    }
    return open + close;
}

struct Fault {
    const char* name;
    std::string level;    // the overlay's text of the first level's template
    std::string problem;  // as the run logs it and check-content prints it
    std::string checked;  // as check-content prints it, naming the objects on the way, when that differs
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class BrokenFirstLevel : public ::testing::TestWithParam<Fault> {};

TEST_P(BrokenFirstLevel, TheRunLogsTheProblemAndEndsAndTheCheckerReportsIt) {
    const Fault& f = GetParam();
    ASSERT_FALSE(f.level.empty()) << "the first level no longer has the fade this test changes";
    engine::testing::TempDir dir;
    dir.Write("overlay/" + kLevel, f.level);
    std::string overlay = " --content " + Quote(dir.Path() / "overlay");

    Result run = e2e::RunTrinkit("--headless --dev --scene Game --frames 30 --data-dir " +
                                 Quote(dir.Path() / "data") + overlay);
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find(f.problem), std::string::npos) << run.output;

    Result check = e2e::RunTrinkit("check-content" + overlay);
    EXPECT_EQ(check.code, 1) << check.output;
    EXPECT_NE(check.output.find((f.checked.empty() ? f.problem : f.checked) + "\n"), std::string::npos)
        << check.output;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenFirstLevel,
    ::testing::Values(
        Fault{"deep", NestedTree(20000), kLevel + ": is nested more than 512 levels deep (line 257)"},
        // The run's log names the objects on the way too.
        Fault{"fade_beyond_float", FirstLevelFadingFrom("1e39"),
              kLevel + ": children[8](lights).components[0].results[0].from: the number 1e+39 is out of range "
                       "(numbers here lie between -3.4e38 and 3.4e38)"},
        Fault{"number_beyond_any_type", FirstLevelFadingFrom("1e400"),
              kLevel + ": is not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"}),
    [](const ::testing::TestParamInfo<Fault>& param) { return std::string(param.param.name); });

}  // namespace
