// Two small levels kept as test data: a drag onto a receiver wins and a tap loses, a wrong slot
// sends an item back, and a collectable reaches the item tray only once its popup has been seen.
#include <gtest/gtest.h>

#include <string>

#include "engine/testing/testing_input.h"
#include "game/ui/base/ui_manager.h"
#include "gameplay_fixture.h"

using namespace engine;
namespace et = engine::testing;

namespace {

// The sample levels stand in for the game's first two; popups and managers come from the game's
// content and the gameplay test content.
engine::testing::HarnessOptions SampleLevels() {
    engine::testing::HarnessOptions o;
    o.contentDirs = {TRINKIT_TEST_DATA "/sample_levels", TRINKIT_SOURCE_CONTENT,
                     TRINKIT_TEST_DATA "/gameplay"};
    return o;
}

class SampleLevelsTest : public gameplay_test::GameplayTest {
  protected:
    SampleLevelsTest() : GameplayTest(SampleLevels()) {}
};

TEST_F(SampleLevelsTest, TheKeyOpensTheDoorAndWakingTheDogLoses) {
    PlayLevel(0);
    ASSERT_TRUE(et::TapObject(h, "Level_1/dog"));
    h.StepSeconds(1.0);
    EXPECT_EQ(Record().FailCount, 1);
    PlayLevel(0);
    ASSERT_TRUE(et::DragObject(h, "Level_1/key", "Level_1/door", 0.4));
    h.StepSeconds(1.0);
    EXPECT_TRUE(LevelEnded());
    EXPECT_EQ(Record().FailCount, 0);
    EXPECT_EQ(Record().SelectedLevelIndex, 1);
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0) << h.Log().Lines(LogLevel::Error).front();
}

TEST_F(SampleLevelsTest, TheSnowmanIsBuiltBiggestFirstAndGetsHisCarrot) {
    PlayLevel(1);
    ASSERT_TRUE(et::DragObject(h, "Level_2/smallBall", "Level_2/snowman/bottomSlot", 0.3));
    EXPECT_TRUE(h.Find("Level_2/smallBall")->ActiveSelf());  // the wrong slot sends it back
    ASSERT_TRUE(et::DragObject(h, "Level_2/bigBall", "Level_2/snowman/bottomSlot", 0.3));
    ASSERT_TRUE(et::DragObject(h, "Level_2/middleBall", "Level_2/snowman/middleSlot", 0.3));
    ASSERT_TRUE(et::DragObject(h, "Level_2/smallBall", "Level_2/snowman/headSlot", 0.3));
    h.StepSeconds(1.0);
    EXPECT_FALSE(LevelEnded());
    ASSERT_TRUE(et::TapObject(h, "Level_2/carrot"));
    EXPECT_TRUE(game::UIManager::Instance()->IsPopupOpen(game::PopupId::CollectItem));
    EXPECT_FALSE(h.Find("Level_2/item/row/carrotIcon")->ActiveSelf());  // once the player has seen it
    h.StepSeconds(1.0);
    EXPECT_TRUE(h.Find("Level_2/item/row/carrotIcon")->ActiveSelf());
    h.StepSeconds(1.5);
    EXPECT_TRUE(LevelEnded());
    EXPECT_EQ(Record().SelectedLevelIndex, 2);
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0) << h.Log().Lines(LogLevel::Error).front();
}

TEST_F(SampleLevelsTest, TappingTheSunMeltsTheSnowman) {
    PlayLevel(1);
    ASSERT_TRUE(et::TapObject(h, "Level_2/sun"));
    h.StepSeconds(1.5);
    EXPECT_TRUE(LevelEnded());
    EXPECT_EQ(Record().FailCount, 1);
}

}  // namespace
