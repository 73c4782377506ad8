// The operations that only level data reaches, called through a callback list as content
// writes them, each with the effect that shows it ran.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/world_text.h"
#include "game/gameplay/interactable/assemblable.h"
#include "game/gameplay/interactable/multiple_win_condition.h"
#include "game/gameplay/interactable/receiver.h"
#include "game/gameplay/item_tray/sprite_horizontal_group.h"
#include "game/ui/base/ui_manager.h"
#include "gameplay_fixture.h"

using namespace engine;

namespace {

using LevelDataOperationsTest = gameplay_test::GameplayTest;

// One receiver's callback list names every operation under test, and a single OnReceived call runs
// them all. Each target is a child of the same spawned piece, set up so that its starting state
// differs from the expected one. After a short stretch of game time the test checks an effect for
// each entry, and finally that no error was logged. An operation added to the list needs a target
// in the piece and a check of its own.
TEST_F(LevelDataOperationsTest, EveryOperationOfTheLevelDataIsCallableFromACallbackList) {
    SceneObject& piece = Spawn(R"({ "name": "piece", "children": [
      { "name": "item", "components": [ { "type": "SpriteHorizontalGroup" } ], "children": [
          { "name": "slot", "active": false, "transform": { "position": [7, 0, 0] },
            "components": [ { "type": "SpriteRenderer", "sprite": "sprites/square.svg" },
                            { "type": "SpriteHorizontalElement", "group": "item" } ] } ] },
      { "name": "trigger", "components": [ { "type": "Receiver", "onReceived": [
          { "target": "coin", "call": "Collectable.OnCollect" },
          { "target": "house", "call": "Assemblable.OnAssemble" },
          { "target": "goal", "call": "MultipleWinCondition.OnSatisfy" },
          { "target": "mover", "call": "MoveToTarget.Move" },
          { "target": "sequence", "call": "ResultSequence.Happen" },
          { "target": "anim", "call": "SpriteAnimation.Play" },
          { "target": "badge", "call": "ChangeSortingOrder.Change" },
          { "target": "sign", "call": "TextSetter.Set", "args": [3] },
          { "target": "item/slot", "call": "SpriteHorizontalElement.PresetLocalPositionX" },
          { "target": "lamp", "call": "SceneObject.SetActive", "args": [false] },
          { "target": "badge", "call": "SpriteRenderer.SetEnabled", "args": [false] } ] } ] },
      { "name": "coin", "components": [ { "type": "Collectable",
          "config": { "sprite": "sprites/dot.svg", "rotation": [0, 0, 0] } } ] },
      { "name": "house", "components": [ { "type": "Assemblable", "componentAmount": 5 } ] },
      { "name": "goal", "components": [ { "type": "MultipleWinCondition", "amount": 3 } ] },
      { "name": "mover", "components": [ { "type": "MoveToTarget", "duration": 0.1,
          "movingTransform": "mover", "targetTransform": "goal" } ] },
      { "name": "sequence", "components": [ { "type": "ResultSequence", "results": [
          { "type": "Scale", "interval": 0, "duration": 0.1, "endScale": [2, 2, 2], "transform": "sequence" } ] } ] },
      { "name": "anim", "components": [ { "type": "SpriteRenderer" },
          { "type": "SpriteAnimation", "isPlayOnAwake": false, "sprites": [ "sprites/bar.svg" ] } ] },
      { "name": "badge", "components": [ { "type": "SpriteRenderer" },
          { "type": "ChangeSortingOrder", "sortOrder": 12 } ] },
      { "name": "sign", "components": [ { "type": "WorldText" },
          { "type": "TextSetter", "stringById": { "keys": [3], "values": ["three"] } } ] },
      { "name": "lamp" } ] })");
    // The mover reads its target's place when Move is called, so the goal must be moved before the
    // receiver fires. The mover itself starts at the origin, which makes its arrival at (1, 2, 0)
    // visible.
    Child(piece, "goal").GetTransform().SetPosition({1, 2, 0});
    Get<game::Receiver>(piece, "trigger").OnReceived();
    // This covers the mover and the scale step, which take 0.1 seconds each, yet is short enough
    // that the collect popup is still up for the check below.
    h.StepSeconds(0.2);

    EXPECT_TRUE(game::UIManager::Instance()->IsPopupOpen(game::PopupId::CollectItem));
    // One count out of five, so the assembly is touched without being completed.
    EXPECT_EQ(Get<game::Assemblable>(piece, "house").Amount(), 1);
    // This count runs downward: from 3, one call leaves 2.
    EXPECT_EQ(Get<game::MultipleWinCondition>(piece, "goal").amount, 2);
    EXPECT_TRUE(NearlyEqual(Child(piece, "mover").GetTransform().Position(), {1, 2, 0}, 1e-3f));
    EXPECT_TRUE(NearlyEqual(Child(piece, "sequence").GetTransform().LocalScale(), {2, 2, 2}, 1e-3f));
    // The renderer is spawned without a sprite and the animation does not play on awake, so a
    // sprite here can only come from Play.
    EXPECT_TRUE(Get<SpriteRenderer>(piece, "anim").sprite);
    // The badge is the target of two entries, one changing its order and one disabling its
    // renderer, and both effects must hold together.
    EXPECT_EQ(Get<SpriteRenderer>(piece, "badge").sortingOrder, 12);
    EXPECT_FALSE(Get<SpriteRenderer>(piece, "badge").Enabled());
    // The argument 3 in the callback is the key that the setter looks up in its table.
    EXPECT_EQ(Get<WorldText>(piece, "sign").Text(), "three");
    // An element switched off joins the row when asked, and is laid out in it.
    EXPECT_EQ(Get<game::SpriteHorizontalGroup>(piece, "item").Elements().size(), 1u);
    // The slot was spawned at x = 7, so 0.5 shows that the row has placed it.
    EXPECT_FLOAT_EQ(Child(piece, "item/slot").GetTransform().LocalPosition().x, 0.5f);
    EXPECT_FALSE(Child(piece, "lamp").ActiveSelf());
    // The streamed message is evaluated only when the comparison fails, and then there is at least
    // one error line for front() to return.
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0) << h.Log().Lines(LogLevel::Error).front();
}

}  // namespace
