// The game's own levels: the core declares as many as the content holds, and every configuration
// loads cleanly. Each level is won, and lost where it can be, end to end in
// tests/e2e/chapter1_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "game/core/config_manager.h"
#include "game/gameplay/level_config.h"
#include "gameplay_fixture.h"

using namespace engine;

namespace {

class ChapterContentTest : public gameplay_test::GameplayTest {
  protected:
    ChapterContentTest() : GameplayTest(gameplay_test::Options(false)) {}
};

TEST_F(ChapterContentTest, TheCoreDeclaresTheLevelsTheContentHoldsAndEachLoadsCleanly) {
    Resources& r = h.GetEngine().GetResources();
    auto core = r.Load<Template>("templates/Core.json");
    ASSERT_TRUE(core);
    const auto* config = core->Root().GetComponent<game::ConfigManager>();
    ASSERT_TRUE(config);
    const std::vector<int32_t>& levelAmount = config->LevelAmount;
    ASSERT_FALSE(levelAmount.empty());
    for (int32_t chapter = 0; chapter < static_cast<int32_t>(levelAmount.size()); ++chapter) {
        for (int32_t level = 0; level < levelAmount[static_cast<size_t>(chapter)]; ++level) {
            std::string path = game::LevelConfig::ResourcePath(chapter, level);
            auto levelConfig = r.LoadResource<game::LevelConfig>(path);
            ASSERT_TRUE(levelConfig) << path;
            EXPECT_TRUE(levelConfig->levelTemplate) << path;
            EXPECT_FALSE(levelConfig->hint.empty()) << path;
        }
        // And no more than those.
        std::filesystem::path folder = std::filesystem::path(TRINKIT_SOURCE_CONTENT) / "resources" /
                                       ("Chapter " + std::to_string(chapter + 1));
        auto files =
            std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
        EXPECT_EQ(files, levelAmount[static_cast<size_t>(chapter)]) << folder;
    }
    EXPECT_TRUE(r.Problems().empty()) << r.Problems().front().ToString();
}

}  // namespace
