// Pointer input through the harness: picking by sorting order among real colliders, taps,
// drags, drops on receivers and sending items back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/device/haptics.h"
#include "engine/physics/physics2d.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing_input.h"
#include "game/core/config_manager.h"
#include "game/gameplay/interactable/draggable.h"
#include "game/gameplay/interactable/player.h"
#include "game/gameplay/level_manager.h"
#include "game/ui/base/ui_manager.h"
#include "gameplay_fixture.h"

using namespace engine;
namespace et = engine::testing;
using game::Draggable;
using game::Player;
using gameplay_test::Recorder;

namespace {

// Builds the JSON of one event action that makes the scene's recorder note `what`. The text goes
// in unescaped, so a quote or backslash in it would break the JSON. The target is found by the
// name "recorder", an object that Level() puts into the scene.
std::string Mark(const std::string& what) {
    return R"({ "target": "recorder", "call": "TestRecorder.Mark", "args": [")" + what + R"("] })";
}

// An object with a 1x1 sprite and box collider at (x, y), drawn at `order`, with more components.
std::string Item(const std::string& name, float x, float y, int order, const std::string& components) {
    // `components` is a comma-separated run of JSON objects without a leading comma. The joining
    // comma is added only when the run is not empty, since a trailing one after the collider would
    // spoil the array.
    return R"({ "name": ")" + name + R"(", "transform": { "position": [)" + std::to_string(x) + ", " +
           std::to_string(y) + R"(, 0] }, "components": [
        { "type": "SpriteRenderer", "sprite": "sprites/square.svg", "sortingOrder": )" +
           std::to_string(order) + R"( }, { "type": "BoxCollider2D" })" + (components.empty() ? "" : ", ") +
           components + "] }";
}

// Each of the three drag events leaves its own mark: "begin" when the drag starts, "back" when the
// item is sent back and "reached" when a receiver takes it. An accepted drop therefore shows
// "reached" and no "back".
std::string DraggableOf(int id, const std::string& name) {
    return R"({ "type": "Draggable", "id": )" + std::to_string(id) + R"(, "onBeginDrag": [)" +
           Mark(name + " begin") + R"(], "onEndDrag": [)" + Mark(name + " back") +
           R"(], "onReachReceiver": [)" + Mark(name + " reached") + "] }";
}
std::string ReceiverOf(int id, const std::string& name) {
    return R"({ "type": "Receiver", "id": )" + std::to_string(id) + R"(, "onReceived": [)" +
           Mark(name + " received") + "] }";
}
// `ids` is the text of a JSON array, such as "[1, 3]". The action carries no args of its own, so
// the id that MarkId notes is the one the receiver passes on, as in "id 3".
std::string MultipleReceiverOf(const std::string& ids) {
    return R"({ "type": "MultipleReceiver", "ids": )" + ids +
           R"(, "onReceived": [ { "target": "recorder", "call": "TestRecorder.MarkId" } ] })";
}
std::string ClickableOf(const std::string& name) {
    return R"({ "type": "Clickable", "isArrow": true, "onClick": [)" + Mark(name + " clicked") + "] }";
}

// Each test first calls Level() to spawn one scene, then drives the pointer through the harness
// and compares the recorder's marks. The list is compared whole, so a missing, extra or misplaced
// event fails the test.
class PickingTest : public gameplay_test::GameplayTest {
  protected:
    // The camera sees 5.625 x 10 world units around the origin.
    SceneObject& Level(const std::vector<std::string>& items) {
        // With half the height at 5, the view reaches 5 up and down and about 2.8 to each side.
        // Items centred at x = 2 or -2 with their half unit of width still lie inside it.
        std::string children = R"(
          { "name": "camera", "transform": { "position": [0, 0, -10] },
            "components": [ { "type": "Camera", "orthographicSize": 5 } ] },
          { "name": "player", "components": [ { "type": "Player", "mainCamera": "camera" } ] },
          { "name": "levelManager", "components": [ { "type": "LevelManager", "player": "player" } ] },
          { "name": "recorder", "components": [ { "type": "TestRecorder" } ] })";
        // Items are appended in list order, and so their colliders are made in that order. The
        // test of equal sorting orders depends on it.
        for (const auto& i : items) children += ",\n" + i;
        root = &Spawn(R"({ "name": "scene", "children": [)" + children + "] }");
        return *root;
    }
    const std::vector<std::string>& Marks() { return Get<Recorder>(*root, "recorder").marks; }
    Player& ThePlayer() { return Get<Player>(*root, "player"); }
    // Returns a copy of the position at the time of the call. In DragAndDrop(At("key"),
    // At("door")) both points are thus fixed before the press.
    Vec3 At(const std::string& path) { return Child(*root, path).GetTransform().Position(); }
    // The move before the release is needed: the release frame does not move the item, so without
    // it an accepted item would stay at `from`.
    void DragAndDrop(Vec3 from, Vec3 to) {
        et::PressWorld(h, from);
        et::MoveWorld(h, to);
        et::ReleaseWorld(h, to);
    }

    // Null until Level() has run; Marks(), ThePlayer() and At() dereference it, so they must come
    // after.
    SceneObject* root = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(PickingTest, APressSeesOnlyTheTopItem) {
    // Key and door share id 1, so the failed press comes from the door's higher order (5 over 2)
    // and not from an id that does not match.
    Level({Item("key", 0, 0, 2, DraggableOf(1, "key")), Item("door", 0, 0, 5, ReceiverOf(1, "door")),
           Item("lamp", 2, 0, 1, ClickableOf("lamp")), Item("shade", 2, 0, 3, DraggableOf(2, "shade"))});
    et::PressWorld(h, {0, 0, 0});  // the receiver is on top: nothing happens
    EXPECT_FALSE(ThePlayer().IsDragging());
    et::ReleaseWorld(h, {0, 0, 0});
    et::TapWorld(h, {2, 0, 0});  // the draggable above the clickable is picked, not the clickable
    EXPECT_EQ(Marks(), (Strings{"shade begin", "shade back"}));
}

TEST_F(PickingTest, AmongEqualSortingOrdersTheFirstHitWins) {
    // The cast reports colliders made earlier first.
    Level({Item("first", 0, 0, 4, ClickableOf("first")), Item("second", 0.3f, 0, 4, ClickableOf("second")),
           Item("low", 0.1f, 0, 3, ClickableOf("low"))});
    // x = 0.2 lies inside all three boxes: first covers -0.5 to 0.5, second -0.2 to 0.8 and low
    // -0.4 to 0.6. Low loses by its order 3, which leaves a tie at 4.
    et::TapWorld(h, {0.2f, 0, 0});
    EXPECT_EQ(Marks(), (Strings{"first clicked"}));
}

TEST_F(PickingTest, ADraggedItemFollowsThePointerWithItsOffsetButNotInThePressOrReleaseFrame) {
    Level({Item("key", 1, 1, 1, DraggableOf(1, "key"))});
    // The press is 0.25 right of and above the key's centre, so the key keeps an offset of (-0.25,
    // -0.25). The pointer at (-0.75, -1.75) then puts it at (-1, -2).
    et::PressWorld(h, {1.25f, 1.25f, 0});
    EXPECT_TRUE(ThePlayer().IsDragging());
    EXPECT_TRUE(NearlyEqual(At("key"), {1, 1, 0}));
    et::MoveWorld(h, {-0.75f, -1.75f, 0});
    EXPECT_TRUE(NearlyEqual(At("key"), {-1, -2, 0}, 1e-3f));
    et::ReleaseWorld(h, {0, 0, 0});  // sent back, not moved to the release point first
    EXPECT_TRUE(NearlyEqual(At("key"), {1, 1, 0}));
    EXPECT_FALSE(ThePlayer().IsDragging());
}

TEST_F(PickingTest, ADropOnAMatchingOrAnyItemReceiverIsAccepted) {
    // The door takes the key because both have id 7. The gem's id 9 matches nothing, but the bin's
    // id -1 accepts any item.
    Level({Item("key", -2, 0, 1, DraggableOf(7, "key")), Item("door", 2, 0, 1, ReceiverOf(7, "door")),
           Item("bin", 2, 3, 1, ReceiverOf(-1, "bin")), Item("gem", -2, 3, 1, DraggableOf(9, "gem"))});
    DragAndDrop(At("key"), At("door"));
    DragAndDrop(At("gem"), At("bin"));
    // The item's own event comes before the receiver's, for both kinds of match.
    EXPECT_EQ(Marks(), (Strings{"key begin", "key reached", "door received", "gem begin", "gem reached",
                                "bin received"}));
    // Accepted items stay where they were dropped, with their collider still off.
    EXPECT_TRUE(NearlyEqual(At("gem"), {2, 3, 0}, 1e-3f));
    EXPECT_FALSE(Child(*root, "gem").GetComponent<BoxCollider2D>()->Enabled());
}

TEST_F(PickingTest, AMultipleReceiverTakesTheIdsItListsAndPassesTheIdOn) {
    Level({Item("key", -2, 0, 1, DraggableOf(3, "key")), Item("chest", 2, 0, 1, MultipleReceiverOf("[1, 3]")),
           Item("coin", -2, 2, 1, DraggableOf(2, "coin"))});
    DragAndDrop(At("key"), At("chest"));
    DragAndDrop(At("coin"), At("chest"));
    // The coin's id 2 is not in [1, 3], so it is sent back and the receiver raises no event for
    // it.
    EXPECT_EQ(Marks(), (Strings{"key begin", "key reached", "id 3", "coin begin", "coin back"}));
    EXPECT_TRUE(h.Log().Contains(LogLevel::Info, "id 3"));
}

TEST_F(PickingTest, TheReceiversOfTheTopObjectAreTriedInTheirOrder) {
    // "both" carries a Receiver for 5 and then a MultipleReceiver for 3; a collider without any
    // item component above it does not hide them.
    Level({Item("both", 2, 0, 1, ReceiverOf(5, "both") + ", " + MultipleReceiverOf("[3, 5]")),
           R"({ "name": "glass", "transform": { "position": [2, 0, 0] }, "components": [
                 { "type": "SpriteRenderer", "sortingOrder": 50 }, { "type": "BoxCollider2D" } ] })",
           Item("three", -2, 0, 1, DraggableOf(3, "three")), Item("five", -2, 2, 1, DraggableOf(5, "five"))});
    DragAndDrop(At("three"), At("both"));
    DragAndDrop(At("five"), At("both"));
    // Id 3 is refused by the Receiver for 5 and falls through to the MultipleReceiver. Id 5 would
    // suit both, but the first one to accept ends the search, so no "id 5" follows.
    EXPECT_EQ(Marks(), (Strings{"three begin", "three reached", "id 3", "five begin", "five reached",
                                "both received"}));
}

TEST_F(PickingTest, OnlyTheTopObjectUnderTheDropIsTried) {
    // The mat (order 2, id 4) covers the door (order 1, id 1). The mat refuses the key, and the
    // matching door below is not asked.
    Level({Item("key", -2, 0, 1, DraggableOf(1, "key")), Item("door", 2, 0, 1, ReceiverOf(1, "door")),
           Item("mat", 2, 0, 2, ReceiverOf(4, "mat"))});
    DragAndDrop(At("key"), At("door"));
    EXPECT_EQ(Marks(), (Strings{"key begin", "key back"}));
}

TEST_F(PickingTest, TheDraggedItemsOwnColliderNeverHidesTheReceiverUnderIt) {
    // The key is drawn far above the door; with its collider on it would be the top object.
    Level({Item("key", -2, 0, 90, DraggableOf(1, "key")), Item("door", 2, 0, 1, ReceiverOf(1, "door"))});
    et::PressWorld(h, At("key"));
    EXPECT_FALSE(Child(*root, "key").GetComponent<BoxCollider2D>()->Enabled());
    et::MoveWorld(h, At("door"));
    et::ReleaseWorld(h, At("door"));
    EXPECT_EQ(Marks(), (Strings{"key begin", "key reached", "door received"}));
}

TEST_F(PickingTest, AnItemSentBackReturnsToWhereItsDragBeganWithItsColliderOn) {
    Level({Item("key", -2, 0, 1, DraggableOf(1, "key")), Item("door", 2, 0, 1, ReceiverOf(8, "door")),
           Item("lamp", 0, 3, 1, ClickableOf("lamp"))});
    // Moving the key away from its spawn point (-2, 0) before the drag tells the two apart: the
    // place to return to is taken when the drag begins.
    Child(*root, "key").GetTransform().SetPosition({-1, -3, 0});  // moved by the level since it began
    DragAndDrop(At("key"), At("door"));                           // a receiver of another id
    EXPECT_TRUE(NearlyEqual(At("key"), {-1, -3, 0}));
    EXPECT_TRUE(Child(*root, "key").GetComponent<BoxCollider2D>()->Enabled());
    DragAndDrop(At("key"), {0, -4, 0});  // empty space
    DragAndDrop(At("key"), At("lamp"));  // a clickable
    EXPECT_TRUE(NearlyEqual(At("key"), {-1, -3, 0}));
    // Three full begin and back pairs show that the collider came on again after every refusal,
    // since the next press could not have picked the key otherwise. The lamp is not clicked by a
    // drop on it.
    EXPECT_EQ(Marks(), (Strings{"key begin", "key back", "key begin", "key back", "key begin", "key back"}));
}

// A drop that nothing takes is sent back and refused: the item wobbles about its own centre and
// ends exactly as it was, the refused sound plays and a light pulse is felt (not with vibration
// off). A press and release in place is a tap that does nothing: the wobble alone. So is a tap on
// a receiver.
TEST_F(PickingTest, ARefusedDropWobblesSoundsAndPulsesATapThatDoesNothingOnlyWobbles) {
    Level({Item("key", -2, 0, 1, DraggableOf(1, "key")), Item("door", 2, 0, 1, ReceiverOf(8, "door"))});
    Transform& key = Child(*root, "key").GetTransform();
    Transform& door = Child(*root, "door").GetTransform();
    const Quat rest = key.LocalRotation();
    const Quat doorRest = door.LocalRotation();
    auto pulses = [] {
        return std::count(engine::HapticsSystem::Current()->Played().begin(),
                          engine::HapticsSystem::Current()->Played().end(), engine::HapticKind::LightImpact);
    };
    auto refused = [this] {
        const std::vector<std::string> heard = Sounds();
        return std::count(heard.begin(), heard.end(), "refused");
    };
    auto wobbles = [&](Transform& t, Quat was) {
        h.StepSeconds(0.05);
        const bool turned = !(t.LocalRotation() == was);
        h.StepSeconds(0.5);
        return turned && t.LocalRotation() == was;
    };

    DragAndDrop(At("key"), At("door"));  // a receiver of another id
    EXPECT_TRUE(wobbles(key, rest));
    EXPECT_TRUE(NearlyEqual(At("key"), {-2, 0, 0}));
    EXPECT_EQ(refused(), 1);
    EXPECT_EQ(pulses(), 1);

    DragAndDrop(At("key"), At("key"));  // let go in place: a tap
    EXPECT_TRUE(wobbles(key, rest));
    DragAndDrop(At("door"), At("door"));  // a tap on the receiver
    EXPECT_TRUE(wobbles(door, doorRest));
    EXPECT_EQ(refused(), 1);
    EXPECT_EQ(pulses(), 1);

    Record().IsVibrationEnabled = false;
    DragAndDrop(At("key"), {0, -4, 0});  // empty space
    EXPECT_TRUE(wobbles(key, rest));
    EXPECT_EQ(refused(), 2);
    EXPECT_EQ(pulses(), 1);
}

TEST_F(PickingTest, ADraggedItemDestroyedMidDragIsForgotten) {
    Level({Item("key", -2, 0, 1, DraggableOf(1, "key"))});
    et::PressWorld(h, At("key"));
    // The object is gone at once, so the move and the release both run with a drag whose item no
    // longer exists. No "back" mark follows.
    DestroyImmediate(&Child(*root, "key"));
    et::MoveWorld(h, {1, 1, 0});
    et::ReleaseWorld(h, {1, 1, 0});
    EXPECT_FALSE(ThePlayer().IsDragging());
    EXPECT_EQ(Marks(), (Strings{"key begin"}));
}

TEST_F(PickingTest, AfterTheLevelEndedTapsAndDragsDoNothing) {
    Level({Item("key", -2, 0, 1, DraggableOf(1, "key")), Item("lamp", 2, 0, 1, ClickableOf("lamp"))});
    et::PressWorld(h, At("key"));
    // The level is won while the key is held, so this covers a drag already under way as well as
    // new input.
    Get<game::LevelManager>(*root, "levelManager").Win();
    game::UIManager& ui = *game::UIManager::Instance();
    ASSERT_TRUE(ui.IsPopupOpen(game::PopupId::Win));
    ui.Popup(game::PopupId::Win)->Close();  // the player stays off without the popup too
    et::MoveWorld(h, {0, 4, 0});
    EXPECT_TRUE(NearlyEqual(At("key"), {-2, 0, 0}));  // the drag stops where it is
    et::ReleaseWorld(h, {0, 4, 0});
    et::TapWorld(h, At("lamp"));
    // The release after the win neither drops the key nor sends it back, so "key begin" stays the
    // only mark.
    EXPECT_EQ(Marks(), (Strings{"key begin"}));
}

TEST_F(PickingTest, WhileAPopupIsOpenThePointerIsNotSeen) {
    Level({Item("key", -2, 0, 1, DraggableOf(1, "key")), Item("lamp", 2, 0, 1, ClickableOf("lamp")),
           Item("door", 2, 3, 1, ReceiverOf(1, "door"))});
    game::UIManager& ui = *game::UIManager::Instance();
    et::PressWorld(h, At("key"));
    // The popup is opened directly and not by losing through the LevelManager, so the level goes
    // on and the drag can resume once it closes.
    ui.OpenPopup(game::PopupId::Lose);
    et::MoveWorld(h, {0, -3, 0});
    EXPECT_TRUE(NearlyEqual(At("key"), {-2, 0, 0}));  // frozen
    et::ReleaseWorld(h, {0, -3, 0});                  // not seen
    et::TapWorld(h, At("lamp"));
    EXPECT_TRUE(ThePlayer().IsDragging());
    ui.Popup(game::PopupId::Lose)->Close();
    et::MoveWorld(h, At("door"));  // the drag goes on
    EXPECT_TRUE(NearlyEqual(At("key"), At("door"), 1e-3f));
    // The missed release is made up by the next one; that press meets the receiver on top.
    et::PressWorld(h, At("door"));
    et::ReleaseWorld(h, At("door"));
    // The second press adds no "key begin", because the key is still held from the first; its
    // release is what drops the key on the door.
    EXPECT_EQ(Marks(), (Strings{"key begin", "key reached", "door received"}));
}

// The names of the world's pictures in the order they are drawn, the last on top.
Strings DrawnInOrder() {
    Strings names;
    for (const auto& item : engine::Renderer::Current()->WorldDrawOrder())
        if (!item.isText) names.push_back(item.component->Name());
    return names;
}

TEST_F(PickingTest, ADraggedItemIsDrawnAboveTheWholeLevelAndGoesBackToItsOwnOrderAfter) {
    // The crab (with its claw drawn above it) under seaweed and a post; a text board over all.
    std::string crab = Item("crab", -2, 0, 2, DraggableOf(4, "crab"));
    crab.insert(crab.size() - 1, R"(, "children": [ { "name": "claw", "components": [
        { "type": "SpriteRenderer", "sprite": "sprites/square.svg", "sortingOrder": 3 } ] } ])");
    std::string gull = Item("gull", 2, 0, 4, ReceiverOf(4, "gull"));
    // Accepted, the crab goes under the gull: its callback list sets its own order.
    gull.replace(gull.find(R"("onReceived": [)"), 15, R"("onReceived": [ { "target": "crab", "call": "SpriteRenderer.SetSortingOrder", "args": [1] }, )");
    Level({crab, gull, Item("seaweed", 0, 0, 6, ""), Item("post", 0, 2, 3, ""),
           R"({ "name": "board", "components": [ { "type": "WorldText", "text": "Beach", "sortingOrder": 9 } ] })"});
    auto order = [&](const std::string& path) { return Get<SpriteRenderer>(*root, path).SortingOrder(); };

    et::PressWorld(h, At("crab"));
    et::MoveWorld(h, At("seaweed"));
    EXPECT_EQ(DrawnInOrder(), (Strings{"post", "gull", "seaweed", "crab", "claw"}));
    EXPECT_GT(order("crab"), 9);  // above the text too
    EXPECT_EQ(order("crab/claw"), order("crab") + 1);
    et::ReleaseWorld(h, {0, -4, 0});  // sent back: its own orders again
    EXPECT_EQ(order("crab"), 2);
    EXPECT_EQ(order("crab/claw"), 3);

    DragAndDrop(At("crab"), At("gull"));  // accepted: back before the callback lists run
    EXPECT_EQ(order("crab"), 1);
    EXPECT_EQ(order("crab/claw"), 3);
    EXPECT_EQ(Marks(), (Strings{"crab begin", "crab back", "crab begin", "crab reached", "gull received"}));
}

TEST_F(PickingTest, ADragStoppedByTheLevelsEndLeavesTheItemInItsOwnOrder) {
    Level({Item("key", -2, 0, 1, DraggableOf(1, "key")), Item("door", 2, 0, 5, "")});
    et::PressWorld(h, At("key"));
    EXPECT_GT(Get<SpriteRenderer>(*root, "key").SortingOrder(), 5);
    Get<game::LevelManager>(*root, "levelManager").Win();
    EXPECT_EQ(Get<SpriteRenderer>(*root, "key").SortingOrder(), 1);
}

}  // namespace
