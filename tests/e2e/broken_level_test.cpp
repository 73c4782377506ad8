// End to end: a development run plays a broken level as far as it can. Level 1 with its table's
// picture missing and a text where the lamp's sorting order goes: the table shows as a checker,
// the lamp keeps its default order, the level still plays and is won, and the errors on the
// screen and in the log name the objects. A shipped run refuses the same level.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "e2e/trinkit_runner.h"
#include "engine/render/sprite.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using e2e::Quote;

std::string Broken() {
    std::ifstream in(std::string(TRINKIT_SOURCE_CONTENT) + "/templates/levels/chapter1/Level_1.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    auto replace = [&](const std::string& from, const std::string& to) {
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
    };
    replace("\"sprites/chapter1/l1/table.svg\"", "\"sprites/chapter1/l1/no_such_table.svg\"");
    replace("\"sprites/chapter1/l1/lamp.svg\", \"sortingOrder\": 3", "\"sprites/chapter1/l1/lamp.svg\", \"sortingOrder\": \"high\"");
    return s;
}

// Pixels of the placeholder's magenta, under the level's shade or not.
int MagentaPixels(const fs::path& png) {
    std::string error;
    auto s = engine::Sprite::FromFile(png.string(), &error);
    engine::SpritePixels p;
    if (!s || !s->ReadPixels(p, &error)) return -1;
    int n = 0;
    for (uint32_t argb : p.argb) {
        int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
        if (std::abs(r - b) < 24 && r > g + 40) ++n;
    }
    return n;
}

TEST(BrokenLevel, ADevelopmentRunPlaysItWithAPlaceholderAndNamesTheObjects) {
    engine::testing::TempDir dir;
    dir.Write("overlay/templates/levels/chapter1/Level_1.json", Broken());
    auto script = dir.Write("script.txt", "frames 150\nshot broken.png\ntap-object Level_1/lamp\nwait 4\nquit\n");
    const fs::path data = dir.Path() / "data";
    e2e::Result r = e2e::RunTrinkit("--headless --dev --level 1-1 --content " + Quote(dir.Path() / "overlay") +
                                    " --script " + Quote(script) + " --data-dir " + Quote(data));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("[error] templates/levels/chapter1/Level_1.json: children[2](table).components[0].sprite: "
                            "there is no asset 'sprites/chapter1/l1/no_such_table.svg' (shown as a stand-in)"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("children[3](lamp).components[0].sortingOrder: expected an integer, found the text "
                            "\"high\""),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Level config is null"), std::string::npos) << r.output;
    // The checker where the table stands (the strip's text is drawn in another colour).
    EXPECT_GT(MagentaPixels(data / "broken.png"), 2000);
    // The level played: the lamp's tap won it.
    std::string error;
    auto store = engine::KeyValueStore::Open(data / "prefs.db", &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(nlohmann::json::parse(store->GetString("GameData"))["CurrentLevelIndex"], 1);

    // A shipped run plays no broken level.
    auto shipped = dir.Write("shipped.txt", "frames 400\nshot shipped.png\nquit\n");
    e2e::Result s = e2e::RunTrinkit("--headless --content " + Quote(dir.Path() / "overlay") + " --script " +
                                    Quote(shipped) + " --data-dir " + Quote(dir.Path() / "shipped"));
    EXPECT_NE(s.output.find("the asset 'templates/levels/chapter1/Level_1.json' is broken"), std::string::npos)
        << s.output;
    EXPECT_EQ(MagentaPixels(dir.Path() / "shipped" / "shipped.png"), 0);
}

}  // namespace
