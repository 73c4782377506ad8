// The game scene's level flow: loading the selected level, ending it, and the scene's camera and
// tray placement.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/core/transform.h"
#include "engine/device/device.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/testing/testing_input.h"
#include "game/core/config_manager.h"
#include "game/core/scene/load_scene_manager.h"
#include "game/gameplay/interactable/player.h"
#include "game/gameplay/level.h"
#include "game/gameplay/level_config.h"
#include "game/gameplay/level_manager.h"
#include "game/ui/base/ui_manager.h"
#include "gameplay_fixture.h"

using namespace engine;
namespace et = engine::testing;
using game::GameData;
using game::LevelManager;

namespace {

class LevelFlowTest : public gameplay_test::GameplayTest {
  protected:
    LevelManager& Manager() { return *h.Find("LevelManager")->GetComponent<LevelManager>(); }
    game::Player& ThePlayer() { return *h.Find("Player")->GetComponent<game::Player>(); }
};

TEST_F(LevelFlowTest, TheStartRoutineLoadsTheSelectedLevelOnItsThirdFrame) {
    ASSERT_TRUE(h.LoadScene("Game"));
    h.Step(1);
    EXPECT_EQ(Music(), (std::vector<std::string>{"music_home"}));
    h.Step(1);
    EXPECT_FALSE(h.Find("KeyAndDoor"));
    h.Step();
    SceneObject* level = h.Find("KeyAndDoor");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->GetScene(), h.GetWorld().ActiveScene());
    EXPECT_EQ(level->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(NearlyEqual(level->GetTransform().Position(), {0, 0.5f, 0}));  // the template's own placement
    // The transition that covered the switch opens meanwhile, without being waited for.
    EXPECT_TRUE(h.Find("TestCore/Transition")->ActiveSelf());
    h.StepSeconds(0.25);
    EXPECT_FALSE(h.Find("TestCore/Transition")->ActiveSelf());
    ASSERT_TRUE(Manager().LevelConfig());
    EXPECT_EQ(Manager().LevelConfig()->hint, "Drag the key to the door.");
}

TEST_F(LevelFlowTest, TheLevelAssetIsFoundByChapterAndLevelCountedFromOne) {
    struct Case {
        int chapter, level;
        const char* root;   // the copied template's root, or null
        const char* error;  // the error line, or null
    } cases[] = {
        {0, 0, "KeyAndDoor", nullptr},
        {1, 14, "LastLevel", nullptr},
        {0, 19, nullptr, "Level config is null"},
        {0, 2, nullptr, "The level config Chapter 1/Level_3 names no level template"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.chapter) + ", " + std::to_string(c.level));
        h.Log().Clear();
        Record().SelectedChapterIndex = c.chapter;
        Record().SelectedLevelIndex = c.level;
        StartGame();
        if (c.root) {
            EXPECT_TRUE(h.Find(c.root));
        }
        if (c.error) {
            EXPECT_TRUE(h.Log().Contains(LogLevel::Error, c.error));
            EXPECT_EQ(h.GetWorld().FindFirstActive<game::Ingame::Level>(), nullptr);
        }
        EXPECT_EQ(static_cast<bool>(Manager().LevelConfig()), c.chapter == 0 ? c.level != 19 : true);
    }
    EXPECT_EQ(game::LevelConfig::ResourcePath(1, 14), "Chapter 2/Level_15");
}

TEST_F(LevelFlowTest, AWinSwitchesThePlayerOffAndAppliesTheProgressRulesOnce) {
    StartGame();
    Manager().Win();
    EXPECT_FALSE(ThePlayer().Enabled());
    EXPECT_EQ((std::pair{Record().CurrentLevelIndex, Record().SelectedLevelIndex}), (std::pair{1, 1}));
    Manager().Win();
    Manager().Lose();
    EXPECT_TRUE(h.Log().Contains(LogLevel::Warning, "The level has already ended: Win is ignored"));
    EXPECT_TRUE(h.Log().Contains(LogLevel::Warning, "The level has already ended: Lose is ignored"));
    EXPECT_EQ(Record().CurrentLevelIndex, 1);
    EXPECT_EQ(Record().FailCount, 0);
}

TEST_F(LevelFlowTest, LossesCountAcrossScenesAndASkipPassesTheLevel) {
    StartGame();
    Manager().Lose();
    EXPECT_FALSE(ThePlayer().Enabled());
    EXPECT_EQ(Record().FailCount, 1);
    StartGame();  // the lose popup's restart reloads the scene
    EXPECT_TRUE(ThePlayer().Enabled());
    Manager().Lose();
    EXPECT_EQ(Record().FailCount, 2);
    Manager().OnSkipLevel();
    EXPECT_EQ(Record().FailCount, 0);
    EXPECT_EQ((std::pair{Record().CurrentLevelIndex, Record().SelectedLevelIndex}), (std::pair{1, 1}));
}

// Once a switch to another scene has begun, the level's end comes too late: a win, a loss or a skip
// during the closing transition neither changes the record nor opens a popup.
TEST_F(LevelFlowTest, ALevelWhoseSceneIsBeingLeftNeitherPassesNorLoses) {
    StartGame();
    const GameData before = Record();
    game::LoadSceneManager::Instance()->LoadScene(game::SceneId::Game, game::LoadSceneManager::Mode::After);
    h.Step();
    Manager().Win();
    Manager().Lose();
    Manager().OnSkipLevel();
    EXPECT_EQ(Record(), before);
    EXPECT_TRUE(ThePlayer().Enabled());
    EXPECT_FALSE(game::UIManager::Instance()->HasOpenPopup());
    for (const char* how : {"Win", "Lose", "OnSkipLevel"})
        EXPECT_TRUE(h.Log().Contains(LogLevel::Info,
                                     std::string("The game scene is being left: ") + how + " is ignored"));
}

TEST_F(LevelFlowTest, TheLevelIsPlayedWithThePointerUntilItEnds) {
    StartGame();
    ASSERT_TRUE(et::TapObject(h, "KeyAndDoor/bomb"));
    h.StepSeconds(0.2);
    EXPECT_EQ(Record().FailCount, 1);
    ASSERT_TRUE(et::DragObject(h, "KeyAndDoor/key", "KeyAndDoor/door", 0.3));
    h.StepSeconds(0.5);
    EXPECT_TRUE(h.Find("KeyAndDoor/key")->ActiveSelf());  // no input after the loss
    EXPECT_EQ(Record().SelectedLevelIndex, 0);

    StartGame();
    ASSERT_TRUE(et::DragObject(h, "KeyAndDoor/key", "KeyAndDoor/door", 0.3));
    EXPECT_FALSE(h.Find("KeyAndDoor/key")->ActiveSelf());
    h.StepSeconds(0.5);
    EXPECT_TRUE(Manager().HasEnded());
    EXPECT_EQ(Record().FailCount, 0);
    EXPECT_EQ(Record().SelectedLevelIndex, 1);
}

TEST_F(LevelFlowTest, TheCameraKeepsTheWidthOfANineBySixteenScreen) {
    struct Case {
        int width, height;
        float size;
    } cases[] = {{900, 2000, 8.0f}, {1080, 1920, 6.4f}, {1440, 1920, 6.4f}, {1000, 2000, 7.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        h.GetEngine().GetDevice().SetScreenSize(c.width, c.height);
        ASSERT_TRUE(h.LoadScene("Game"));
        EXPECT_NEAR(Camera::Main()->OrthographicSize(), c.size, 1e-4);
    }
}

TEST_F(LevelFlowTest, TheTraySitsCentredAtTheBottomAndTheSidesAreLiftedAboveIt) {
    StartGame();
    h.Step();  // the copy starts in the frame after it was made
    Vec3 tray = h.Find("KeyAndDoor/item")->GetTransform().Position();
    EXPECT_NEAR(tray.x, 0, 1e-4);
    EXPECT_NEAR(tray.y, -6.4f, 1e-4);  // the bottom edge of the view
    EXPECT_NEAR(h.Find("KeyAndDoor/leftWall")->GetTransform().LocalPosition().y, tray.y + 2.5f, 1e-4);
    EXPECT_NEAR(h.Find("KeyAndDoor/rightWall")->GetTransform().LocalPosition().y, tray.y + 2.5f, 1e-4);
    EXPECT_NEAR(h.Find("KeyAndDoor/rightWall")->GetTransform().LocalPosition().x, 3, 1e-4);
}

TEST_F(LevelFlowTest, ALevelTakesItsLastDirectChildNamedItemAsTheTray) {
    SceneObject& level =
        Spawn(R"({ "name": "level", "components": [ { "type": "Ingame.Level" } ], "children": [
        { "name": "item" }, { "name": "other", "children": [ { "name": "item" } ] }, { "name": "item" } ] })");
    EXPECT_EQ(level.GetComponent<game::Ingame::Level>()->itemTransform.Get(),
              level.GetTransform().GetChild(2));
}

// The game's own seventh level, whose background takes longer to rasterise at the screen's size
// than the start routine's three frames, drawn every frame as a window would be.
class DrawnLevelStartTest : public gameplay_test::GameplayTest {
  protected:
    DrawnLevelStartTest() : GameplayTest(gameplay_test::Options(false)) {
        Record().CurrentLevelIndex = Record().SelectedLevelIndex = 6;
        renderer.RenderFrame();  // a headless renderer keeps pictures once it has drawn
    }
    // Starts the game scene and plays its frames until the level is there; `before` receives the
    // counts before the level's frame. The frame count, or -1 when it never came.
    int PlayUntilTheLevel(DrawCounts& before) {
        if (!h.LoadScene("Game")) return -1;
        for (int frame = 0; frame < 300; ++frame) {
            if (h.Find("Level_7")) return frame;
            // Paced like a window's frames, so that the wait's limit of a second is not reached first.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            before = renderer.Counts();
            h.Step();
            renderer.RenderFrame();
            if (frame == 0) {
                EXPECT_EQ(Music(), (std::vector<std::string>{"music_home"}));
            }
        }
        return -1;
    }
    Renderer& renderer = *Renderer::Current();
};

TEST_F(DrawnLevelStartTest, TheLevelIsCopiedInOnceItsPicturesAreTexturesAndItsFrameMakesNone) {
    DrawCounts before;
    int frame = PlayUntilTheLevel(before);
    ASSERT_GE(frame, 0);
    EXPECT_GE(frame, 3);  // never before the start routine's third frame
    DrawCounts level = renderer.Counts();
    EXPECT_EQ(level.rasterUploads, before.rasterUploads);
    EXPECT_EQ(level.rasterWaits, before.rasterWaits);
    EXPECT_FALSE(renderer.SpritesPending());
}

TEST_F(DrawnLevelStartTest, AWinHasTheNextLevelsPicturesMadeBeforeItsSceneStarts) {
    DrawCounts before;
    ASSERT_GE(PlayUntilTheLevel(before), 0);
    renderer.WaitForPreparedSprites();
    renderer.RenderFrame();
    int64_t uploads = renderer.Counts().rasterUploads;
    LevelManager::Instance()->Win();
    ASSERT_EQ(Record().SelectedLevelIndex, 7);
    renderer.WaitForPreparedSprites();
    renderer.RenderFrame();
    EXPECT_GT(renderer.Counts().rasterUploads, uploads);  // level 8's, still in level 7's scene
    EXPECT_FALSE(renderer.SpritesPending());
}

}  // namespace
