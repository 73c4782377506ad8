// The game's own levels: every configuration loads cleanly, and each level can be won and lost
// with the pointer in the game scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/testing_input.h"
#include "game/core/config_manager.h"
#include "game/gameplay/level_config.h"
#include "game/gameplay/level_manager.h"
#include "game/ui/base/ui_manager.h"
#include "gameplay_fixture.h"

using namespace engine;
namespace et = engine::testing;

namespace {

class ChapterContentTest : public gameplay_test::GameplayTest {
  protected:
    ChapterContentTest() : GameplayTest(gameplay_test::Options(false)) {}

    // Plays a level that the player has reached.
    void Play(int level) {
        Record().CurrentLevelIndex = Record().SelectedLevelIndex = level;
        StartGame();
        h.Step();
        ASSERT_TRUE(h.Find("Level_" + std::to_string(level + 1)));
    }
    bool Ended() { return h.Find("LevelManager")->GetComponent<game::LevelManager>()->HasEnded(); }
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

TEST_F(ChapterContentTest, TheKeyOpensTheDoorAndWakingTheDogLoses) {
    Play(0);
    ASSERT_TRUE(et::TapObject(h, "Level_1/dog"));
    h.StepSeconds(1.0);
    EXPECT_EQ(Record().FailCount, 1);
    Play(0);
    ASSERT_TRUE(et::DragObject(h, "Level_1/key", "Level_1/door", 0.4));
    h.StepSeconds(1.0);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Record().FailCount, 0);
    EXPECT_EQ(Record().SelectedLevelIndex, 1);
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0) << h.Log().Lines(LogLevel::Error).front();
}

TEST_F(ChapterContentTest, TheSnowmanIsBuiltBiggestFirstAndGetsHisCarrot) {
    Play(1);
    ASSERT_TRUE(et::DragObject(h, "Level_2/smallBall", "Level_2/snowman/bottomSlot", 0.3));
    EXPECT_TRUE(h.Find("Level_2/smallBall")->ActiveSelf());  // the wrong slot sends it back
    ASSERT_TRUE(et::DragObject(h, "Level_2/bigBall", "Level_2/snowman/bottomSlot", 0.3));
    ASSERT_TRUE(et::DragObject(h, "Level_2/middleBall", "Level_2/snowman/middleSlot", 0.3));
    ASSERT_TRUE(et::DragObject(h, "Level_2/smallBall", "Level_2/snowman/headSlot", 0.3));
    h.StepSeconds(1.0);
    EXPECT_FALSE(Ended());
    ASSERT_TRUE(et::TapObject(h, "Level_2/carrot"));
    EXPECT_TRUE(game::UIManager::Instance()->IsPopupOpen(game::PopupId::CollectItem));
    EXPECT_FALSE(h.Find("Level_2/item/row/carrotIcon")->ActiveSelf());  // once the player has seen it
    h.StepSeconds(1.0);
    EXPECT_TRUE(h.Find("Level_2/item/row/carrotIcon")->ActiveSelf());
    h.StepSeconds(1.5);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Record().SelectedLevelIndex, 2);
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0) << h.Log().Lines(LogLevel::Error).front();
}

TEST_F(ChapterContentTest, TappingTheSunMeltsTheSnowman) {
    Play(1);
    ASSERT_TRUE(et::TapObject(h, "Level_2/sun"));
    h.StepSeconds(1.5);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Record().FailCount, 1);
}

}  // namespace
