// The counting and moving items of a level, taps against the item bar, and the collider cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics2d.h"
#include "game/common/extensions/collider2d_extensions.h"
#include "game/gameplay/interactable/assemblable.h"
#include "game/gameplay/interactable/clickable.h"
#include "game/gameplay/interactable/collectable.h"
#include "game/gameplay/interactable/move_to_target.h"
#include "game/gameplay/interactable/multiple_win_condition.h"
#include "game/gameplay/interactable/receiver.h"
#include "game/ui/base/ui_manager.h"
#include "gameplay_fixture.h"

using namespace engine;
using gameplay_test::Recorder;

namespace {

// Each test spawns a small scene piece from JSON, drives its components by calling them or
// switching objects on and off, and then reads which callbacks ran. Mark builds a callback list
// that calls the test recorder with one word, and Piece puts that recorder in front of the test's
// own objects, so the list's target name resolves. Marks reads the words back in the order they
// were recorded. Piece has to run before Marks, because the root they share is null until then.
// Tests about timing also step the game and compare frame numbers.
std::string Mark(const std::string& what) {
    return R"([ { "target": "recorder", "call": "TestRecorder.Mark", "args": [")" + what + R"("] } ])";
}

class ItemsTest : public gameplay_test::GameplayTest {
  protected:
    // The children text is a comma-separated run of JSON objects without outer brackets, since it
    // is pasted after the recorder's entry and its comma. Each call points root at the new piece
    // and leaves the former one in the scene, so a test that spawns in a loop must destroy the old
    // piece itself.
    SceneObject& Piece(const std::string& children) {
        root = &Spawn(R"({ "name": "piece", "children": [
            { "name": "recorder", "components": [ { "type": "TestRecorder" } ] }, )" +
                      children + "] }");
        return *root;
    }
    const std::vector<std::string>& Marks() { return Get<Recorder>(*root, "recorder").marks; }
    SceneObject* root = nullptr;
};

TEST_F(ItemsTest, AnAssemblyFiresOnTheCallThatReachesItsCount) {
    // Part a is active from the start and counts at once; b and c are switched on later.
    Piece(R"({ "name": "house", "components": [ { "type": "Assemblable", "componentAmount": 3,
                 "onComplete": )" +
          Mark("built") + R"( } ] },
             { "name": "a", "components": [ { "type": "AssemblableComponent", "assemblable": "house" } ] },
             { "name": "b", "active": false,
               "components": [ { "type": "AssemblableComponent", "assemblable": "house" } ] },
             { "name": "c", "active": false,
               "components": [ { "type": "AssemblableComponent", "assemblable": "house" } ] })");
    auto& house = Get<game::Assemblable>(*root, "house");
    // Only a has counted so far: b and c were spawned inactive, and a part counts when it becomes
    // active.
    EXPECT_EQ(house.Amount(), 1);
    Child(*root, "b").SetActive(true);
    EXPECT_TRUE(Marks().empty());
    Child(*root, "c").SetActive(true);
    // The third count, a then b then c, reaches componentAmount 3, and the callback has already
    // run when SetActive returns, as no frame is stepped here.
    EXPECT_EQ(Marks(), (std::vector<std::string>{"built"}));
    // A part switched off and on again counts again, and counts past the total fire nothing.
    Child(*root, "c").SetActive(false);
    Child(*root, "c").SetActive(true);
    house.OnAssemble();
    // Three first counts, one for c coming back and one direct call make 5; switching c off took
    // nothing away.
    EXPECT_EQ(house.Amount(), 5);
    EXPECT_EQ(Marks().size(), 1u);
}

TEST_F(ItemsTest, AWinConditionCountsDownAndFiresExactlyOnce) {
    // Starting amount, number of calls and expected marks. With amount 2 the second call brings
    // the count to 0 and fires, and a third call passes zero without firing. A goal that starts at
    // 0 or below never fires, because no call lands on zero from above.
    struct Case {
        int amount;
        int calls;
        size_t fired;
    } cases[] = {{2, 1, 0}, {2, 2, 1}, {2, 3, 1}, {0, 2, 0}, {-1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("amount " + std::to_string(c.amount) + ", calls " + std::to_string(c.calls));
        Piece(R"({ "name": "goal", "components": [ { "type": "MultipleWinCondition", "amount": )" +
              std::to_string(c.amount) + R"(, "onAllSatisfy": )" + Mark("all") + " } ] }");
        for (int i = 0; i < c.calls; ++i) Get<game::MultipleWinCondition>(*root, "goal").OnSatisfy();
        EXPECT_EQ(Marks().size(), c.fired);
        // The next case spawns a piece with the same names, so this one is removed at once. After
        // this line root is stale until Piece sets it again.
        DestroyImmediate(root);
    }
}

TEST_F(ItemsTest, MoveToTargetArrivesAfterItsDurationAndThenFiresOnce) {
    // The ball starts below a holder that is moved and scaled by 2, so the test can tell world
    // placement from local placement.
    Piece(
        R"({ "name": "mover", "components": [ { "type": "MoveToTarget", "duration": 0.5, "tweenRotation": true,
                 "tweenScale": true, "movingTransform": "holder/ball", "targetTransform": "slot",
                 "onComplete": )" +
        Mark("arrived") + R"( } ] },
             { "name": "holder", "transform": { "position": [1, 1, 0], "scale": [2, 2, 2] },
               "children": [ { "name": "ball" } ] },
             { "name": "slot", "transform": { "position": [3, -1, 0], "rotation": [0, 0, 90], "scale": [0.5, 1, 1] } })");
    Transform& ball = Child(*root, "holder/ball").GetTransform();
    Get<game::MoveToTarget>(*root, "mover").Move();
    // Detached from its parent, keeping its world placement, to scale toward the slot's local x scale.
    EXPECT_EQ(ball.Parent(), nullptr);
    // The ball has no scale of its own, so its world scale is the holder's 2, and that has to
    // become its local scale once the parent is gone.
    EXPECT_TRUE(NearlyEqual(ball.LocalScale(), {2, 2, 2}));
    Child(*root, "slot").GetTransform().SetPosition({0, 0, 0});  // read when Move was called
    // At 60 frames a second the move takes 30 frames. This stops one frame short, so the next step
    // is the one that must complete it.
    h.StepSeconds(0.5 - 1.0 / 60);
    EXPECT_TRUE(Marks().empty());
    h.Step();
    EXPECT_EQ(Marks(), (std::vector<std::string>{"arrived"}));
    // The goal is still the slot's place at the time of the call, not the origin it was moved to
    // afterwards.
    EXPECT_TRUE(NearlyEqual(ball.Position(), {3, -1, 0}, 1e-3f));
    // The slot's scale is (0.5, 1, 1), yet the ball ends at 0.5 on all three axes, since only the
    // x value is used.
    EXPECT_TRUE(NearlyEqual(ball.LocalScale(), {0.5f, 0.5f, 0.5f}, 1e-3f));
    EXPECT_NEAR(ball.EulerAngles().z, 90, 0.1);
    // Another whole duration passes to show that arrival is not reported again.
    h.StepSeconds(0.5);
    EXPECT_EQ(Marks().size(), 1u);
}

TEST_F(ItemsTest, AFullItemBarRefusesTapsExceptOnArrows) {
    std::string elements;
    // Four elements are built, all inactive, so the bar begins empty. The separator is left out
    // before the first one to keep the JSON list valid.
    for (int i = 0; i < 4; ++i)
        elements += std::string(i ? ", " : "") + R"({ "name": "e)" + std::to_string(i) +
                    R"(", "active": false, "components": [
            { "type": "SpriteRenderer", "sprite": "sprites/square.svg" },
            { "type": "SpriteHorizontalElement", "group": "item" } ] })";
    Piece(R"({ "name": "item", "components": [ { "type": "SpriteHorizontalGroup" } ], "children": [ )" +
          elements +
          R"( ] },
             { "name": "star", "components": [ { "type": "SpriteRenderer" },
                 { "type": "Clickable", "onClick": )" +
          Mark("star") + R"( } ] },
             { "name": "arrow", "components": [ { "type": "SpriteRenderer" },
                 { "type": "Clickable", "isArrow": true, "onClick": )" +
          Mark("arrow") + " } ] }");
    auto& star = Get<game::Clickable>(*root, "star");
    auto& arrow = Get<game::Clickable>(*root, "arrow");
    // Three active elements leave one place free, so the first star tap is accepted.
    for (int i = 0; i < 3; ++i) Child(*root, "item/e" + std::to_string(i)).SetActive(true);
    star.OnClick();
    // The fourth element fills the bar: the star's tap is now refused while the arrow's still goes
    // through.
    Child(*root, "item/e3").SetActive(true);
    star.OnClick();
    arrow.OnClick();
    // Switching an element off frees its place, so the star can be tapped again.
    Child(*root, "item/e0").SetActive(false);
    star.OnClick();
    // Four taps give three marks and three sounds; the star's tap on the full bar gives neither.
    EXPECT_EQ(Marks(), (std::vector<std::string>{"star", "arrow", "star"}));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"click_item", "click_item", "click_item"}));
    // All four taps are logged, the refused one included.
    EXPECT_EQ(h.Log().Count(LogLevel::Info, "on click"), 4);
}

TEST_F(ItemsTest, AClickableBeforeTheItemBarInItsTemplateFindsTheBar) {
    Piece(R"({ "name": "star", "components": [ { "type": "SpriteRenderer" },
                 { "type": "Clickable", "onClick": )" +
          Mark("star") + R"( } ] },
             { "name": "item", "components": [ { "type": "SpriteHorizontalGroup" } ] })");
    Get<game::Clickable>(*root, "star").OnClick();
    EXPECT_EQ(Marks(), (std::vector<std::string>{"star"}));
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0);
}

TEST_F(ItemsTest, AClickableWithoutItsSoundFlagIsSilent) {
    // An arrow needs no item bar, so the tap is accepted in this piece and only the sound is
    // missing.
    Piece(R"({ "name": "arrow", "components": [ { "type": "SpriteRenderer" },
                 { "type": "Clickable", "isArrow": true, "isPlaySound": false, "onClick": )" +
          Mark("arrow") + " } ] }");
    Get<game::Clickable>(*root, "arrow").OnClick();
    EXPECT_EQ(Marks(), (std::vector<std::string>{"arrow"}));
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(ItemsTest, CollectablesCollectedTogetherShowThePopupOneAfterTheOther) {
    Piece(R"({ "name": "coin", "components": [ { "type": "Collectable",
                 "config": { "sprite": "sprites/dot.svg", "rotation": [0, 0, 0] }, "onCollected": )" +
          Mark("coin") + R"( } ] },
             { "name": "gem", "components": [ { "type": "Collectable",
                 "config": { "sprite": "sprites/bar.svg", "rotation": [0, 0, 30] }, "onCollected": )" +
          Mark("gem") + " } ] }");
    game::UIManager& ui = *game::UIManager::Instance();
    int64_t start = Time::FrameCount();
    Get<game::Collectable>(*root, "coin").OnCollect();
    Child(*root, "coin").SetActive(false);  // the collection goes on without the item's object
    // The coin's popup is still open, so the gem has to wait and the open count stays at 1.
    Get<game::Collectable>(*root, "gem").OnCollect();
    EXPECT_EQ(ui.PopupOpenCount(), 1);
    h.StepSeconds(1.0);
    EXPECT_EQ(Marks(), (std::vector<std::string>{"coin"}));
    h.Step();
    EXPECT_EQ(ui.PopupOpenCount(), 1);  // the gem's turn
    h.StepSeconds(1.0);
    EXPECT_EQ(Marks(), (std::vector<std::string>{"coin", "gem"}));
    EXPECT_EQ(ui.PopupOpenCount(), 0);
    const auto& frames = Get<Recorder>(*root, "recorder").frames;
    // The coin's callback comes exactly 60 frames after collecting. The gem's 60 frames start only
    // when the coin is done, and the hand-over may cost a frame, hence at least 60 for the second
    // gap.
    EXPECT_EQ(frames[0] - start, 60);
    EXPECT_GE(frames[1] - frames[0], 60);
    h.StepSeconds(1.0);
    EXPECT_EQ(Marks().size(), 2u);  // each ran once
}

TEST_F(ItemsTest, ATapOnANonArrowWithoutAnItemBarIsRefusedWithAnError) {
    Piece(R"({ "name": "star", "components": [ { "type": "SpriteRenderer" },
                 { "type": "Clickable", "onClick": )" +
          Mark("star") + " } ] }");
    Get<game::Clickable>(*root, "star").OnClick();
    EXPECT_TRUE(Marks().empty());
    EXPECT_TRUE(
        h.Log().Contains(LogLevel::Error, "Clickable 'star' cannot be tapped: the scene has no item bar"));
}

TEST_F(ItemsTest, TheColliderCacheSearchesOnceAndRemembersMissesUntilCleared) {
    using Cache = game::ComponentByCollider2DCache<game::Receiver>;
    // The cache is static and outlives a single test, so entries left by earlier tests are dropped
    // first.
    Cache::ClearCache();
    Piece(
        R"({ "name": "door", "components": [ { "type": "BoxCollider2D" }, { "type": "Receiver", "id": 4 } ] },
             { "name": "wall", "components": [ { "type": "BoxCollider2D" } ] })");
    SceneObject& door = Child(*root, "door");
    SceneObject& wall = Child(*root, "wall");
    const auto& doorCollider = *door.GetComponent<BoxCollider2D>();
    const auto& wallCollider = *wall.GetComponent<BoxCollider2D>();
    // These two lookups fill the cache, the door with its receiver and the wall with a remembered
    // null.
    EXPECT_EQ(game::Collider2DExtensions::GetCachedComponent<game::Receiver>(doorCollider),
              door.GetComponent<game::Receiver>());
    EXPECT_EQ(game::Collider2DExtensions::GetCachedComponent<game::Receiver>(wallCollider), nullptr);
    // A receiver added later is not seen, and a replaced one is not searched again.
    wall.AddComponent<game::Receiver>();
    DestroyImmediate(door.GetComponent<game::Receiver>());
    door.AddComponent<game::Receiver>();
    EXPECT_EQ(Cache::Get(wallCollider), nullptr);
    // The door's entry still stands for the destroyed receiver, so it reads as null instead of
    // finding the new one.
    EXPECT_EQ(Cache::Get(doorCollider), nullptr);
    Cache::ClearCache();
    EXPECT_EQ(Cache::Get(wallCollider), wall.GetComponent<game::Receiver>());
    EXPECT_EQ(Cache::Get(doorCollider), door.GetComponent<game::Receiver>());
}

}  // namespace
