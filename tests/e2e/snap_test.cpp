// End to end: `trinkit snap` puts the objects of a content file on their snap grids, in the file,
// and leaves the rest of its text as it was; check-content then has nothing to say of them.
#include <gtest/gtest.h>

#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/testing/testing.h"

namespace {

using e2e::Quote;
using e2e::Result;

TEST(Snap, WritesTheSnappedPositionsIntoTheFileAndKeepsTheRest) {
    engine::testing::TempDir content;
    const std::string before =
        "{ \"name\": \"Level\",\n"
        "  \"children\": [\n"
        "    { \"name\": \"lamp\", \"transform\": { \"position\": [0.26, 0.26, 2.5], \"scale\": [2, 2, 1] },\n"
        "      \"components\": [ { \"type\": \"SnapPosition\", \"snap\": [0.5, 0, 1] } ] },\n"
        "    { \"name\": \"table\", \"transform\": { \"position\": [1, 2] },\n"
        "      \"components\": [ { \"type\": \"SnapPosition\" } ] },\n"
        "    { \"name\": \"rug\", \"transform\": { \"position\": [0.3, 0.3] } } ] }\n";
    content.Write("templates/Level.json", before);
    Result r = e2e::RunTrinkit("snap --content " + Quote(content.Path()) + " templates/Level.json");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("snap: templates/Level.json: lamp [0.26, 0.26, 2.5] -> [0.5, 0.26, 2]\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("snap: 1 object put on the grid\n"), std::string::npos) << r.output;
    std::string after = before;
    after.replace(after.find("[0.26, 0.26, 2.5]"), 17, "[0.5, 0.26, 2]");
    EXPECT_EQ(e2e::ReadText(content.Path() / "templates/Level.json"), after);

    // Again: nothing left to move.
    r = e2e::RunTrinkit("snap --content " + Quote(content.Path()) + " templates/Level.json");
    EXPECT_NE(r.output.find("snap: 0 objects put on the grid\n"), std::string::npos) << r.output;

    // A file that is not there, or not JSON, fails and is left alone.
    content.Write("templates/Broken.json", "{ \"name\": ");
    r = e2e::RunTrinkit("snap --content " + Quote(content.Path()) + " templates/Broken.json templates/None.json");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("templates/Broken.json: is not JSON"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("templates/None.json: no such content file"), std::string::npos) << r.output;
    EXPECT_EQ(e2e::ReadText(content.Path() / "templates/Broken.json"), "{ \"name\": ");
    EXPECT_EQ(e2e::RunTrinkit("snap").code, 2);
}

}  // namespace
