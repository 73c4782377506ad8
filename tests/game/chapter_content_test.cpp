// The game's own levels: the core declares as many as the content holds, every configuration
// loads cleanly, and an item drawn over another takes the pointer first. Each level is won, and
// lost where it can be, end to end in tests/e2e/chapter1_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/transform.h"
#include "engine/runtime/engine.h"
#include "engine/testing/testing_input.h"
#include "game/core/config_manager.h"
#include "game/gameplay/interactable/multiple_win_condition.h"
#include "game/gameplay/level_config.h"
#include "gameplay_fixture.h"

using namespace engine;
namespace et = engine::testing;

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

// What covers an item in the first chapter takes the pointer first, so that the levels are played
// in their order: the drawer before the key, the fridge door before the milk, the cat before the
// suitcase.
TEST_F(ChapterContentTest, AnItemUnderAnotherWaitsUntilTheOneOnTopIsDealtWith) {
    PlayLevel(5);
    SceneObject* key = h.Find("Level_6/key");
    ASSERT_TRUE(key);
    Vec3 start = key->GetTransform().Position();
    ASSERT_TRUE(et::DragObject(h, "Level_6/key", "Level_6/chest", 0.3));
    h.StepSeconds(1.0);
    EXPECT_TRUE(NearlyEqual(key->GetTransform().Position(), start));  // the drawer opened instead
    EXPECT_TRUE(key->ActiveSelf());
    ASSERT_TRUE(et::DragObject(h, "Level_6/key", "Level_6/chest", 0.3));
    EXPECT_FALSE(key->ActiveSelf());

    PlayLevel(6);
    ASSERT_TRUE(et::TapObject(h, "Level_7/right"));
    h.StepSeconds(1.0);
    ASSERT_TRUE(et::TapObject(h, "Level_7/rooms/milk"));
    EXPECT_TRUE(h.Find("Level_7/rooms/milk")->ActiveSelf());  // the fridge opened
    EXPECT_FALSE(h.Find("Level_7/item/row/milk")->ActiveSelf());
    ASSERT_TRUE(et::TapObject(h, "Level_7/rooms/milk"));
    EXPECT_TRUE(h.Find("Level_7/item/row/milk")->ActiveSelf());

    PlayLevel(7);
    SceneObject* glasses = h.Find("Level_8/glasses");
    ASSERT_TRUE(glasses);
    start = glasses->GetTransform().Position();
    ASSERT_TRUE(et::DragObject(h, "Level_8/glasses", "Level_8/case", 0.3));
    EXPECT_TRUE(NearlyEqual(glasses->GetTransform().Position(), start));  // sent back: the cat sleeps there
    EXPECT_EQ(Get<game::MultipleWinCondition>(*h.Find("Level_8"), "case").amount, 3);
    ASSERT_TRUE(et::TapObject(h, "Level_8/cat"));
    h.StepSeconds(1.0);
    ASSERT_TRUE(et::DragObject(h, "Level_8/glasses", "Level_8/case", 0.3));
    EXPECT_EQ(Get<game::MultipleWinCondition>(*h.Find("Level_8"), "case").amount, 2);
    EXPECT_FALSE(LevelEnded());
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0) << h.Log().Lines(LogLevel::Error).front();
}

}  // namespace
