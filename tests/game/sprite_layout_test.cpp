// The item bar's row, frame animation and sorting-order changes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/world_text.h"
#include "game/gameplay/change_sorting_order.h"
#include "game/gameplay/interactable/receiver.h"
#include "game/gameplay/item_tray/sprite_horizontal_element.h"
#include "game/gameplay/item_tray/sprite_horizontal_group.h"
#include "game/gameplay/sprite_animation.h"
#include "game/gameplay/text_setter.h"
#include "gameplay_fixture.h"

using namespace engine;
using game::SpriteHorizontalElement;
using game::SpriteHorizontalGroup;

namespace {

using SpriteLayoutTest = gameplay_test::GameplayTest;

// An item bar with spacing 0.5 and five inactive elements: a and c are 1.0 wide, b is 2.0 wide,
// d is 1.0 wide at local x scale 2, e is 1.0 wide.
constexpr const char* kTray = R"({
  "name": "level",
  "children": [
    { "name": "item", "components": [ { "type": "SpriteHorizontalGroup", "spacing": 0.5 } ],
      "children": [
        { "name": "a", "active": false, "transform": { "position": [9, 3, 1] },
          "components": [ { "type": "SpriteRenderer", "sprite": "sprites/square.svg" },
                          { "type": "SpriteHorizontalElement", "group": "item" } ] },
        { "name": "b", "active": false,
          "components": [ { "type": "SpriteRenderer", "sprite": "sprites/bar.svg" },
                          { "type": "SpriteHorizontalElement", "group": "item" } ] },
        { "name": "c", "active": false,
          "components": [ { "type": "SpriteRenderer", "sprite": "sprites/square.svg" },
                          { "type": "SpriteHorizontalElement", "group": "item" } ] },
        { "name": "d", "active": false, "transform": { "scale": [2, 1, 1] },
          "components": [ { "type": "SpriteRenderer", "sprite": "sprites/square.svg" },
                          { "type": "SpriteHorizontalElement", "group": "item" } ] },
        { "name": "e", "active": false,
          "components": [ { "type": "SpriteRenderer", "sprite": "sprites/square.svg" },
                          { "type": "SpriteHorizontalElement", "group": "item" } ] } ] } ]
})";

// An element's x is its centre: the widths and spacings before it plus half its own width. The
// order is that of activation, so b comes before a here although a is the earlier child.
TEST_F(SpriteLayoutTest, TheRowStartsAtZeroInActivationOrderAndClosesGaps) {
    SceneObject& level = Spawn(kTray);
    auto x = [&](const char* name) {
        return Child(level, std::string("item/") + name).GetTransform().LocalPosition().x;
    };
    Child(level, "item/b").SetActive(true);
    Child(level, "item/a").SetActive(true);
    EXPECT_FLOAT_EQ(x("b"), 1.0f);  // b first: 2.0 wide
    EXPECT_FLOAT_EQ(x("a"), 3.0f);  // 2.0 + 0.5 + 1.0 / 2
    // Switching b off takes it out of the row and lays out the rest at once, with no frame in
    // between. a is now first, at 1.0 / 2 = 0.5.
    Child(level, "item/b").SetActive(false);
    EXPECT_FLOAT_EQ(x("a"), 0.5f);
    // Only the local x changes.
    EXPECT_FLOAT_EQ(Child(level, "item/a").GetTransform().LocalPosition().y, 3.0f);
    // kTray places a at [9, 3, 1]: the layout replaced the 9, while the 3 and the 1 are still
    // there.
    EXPECT_FLOAT_EQ(Child(level, "item/a").GetTransform().LocalPosition().z, 1.0f);
}

TEST_F(SpriteLayoutTest, TheTwoWidthsOfThePartAreLaidOutWithTheSpacing) {
    SceneObject& level = Spawn(kTray);
    Child(level, "item/a").SetActive(true);
    Child(level, "item/b").SetActive(true);
    // With a first, its centre is 1.0 / 2 = 0.5 and b's is 1.0 + 0.5 + 2.0 / 2 = 2.5. Once a is
    // gone, b moves to 2.0 / 2 = 1.0.
    EXPECT_FLOAT_EQ(Child(level, "item/a").GetTransform().LocalPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(Child(level, "item/b").GetTransform().LocalPosition().x, 2.5f);
    Child(level, "item/a").SetActive(false);
    EXPECT_FLOAT_EQ(Child(level, "item/b").GetTransform().LocalPosition().x, 1.0f);
}

TEST_F(SpriteLayoutTest, AnElementCountsItsLocalXScale) {
    SceneObject& level = Spawn(kTray);
    Child(level, "item/d").SetActive(true);
    Child(level, "item/a").SetActive(true);
    // The 1.0 wide sprite at x scale 2 measures 2.0. The height is 2 as well although d's y scale
    // is 1, so for a square sprite the x scale acts on the whole size.
    EXPECT_TRUE(NearlyEqual(Get<SpriteHorizontalElement>(level, "item/d").GetSize(), {2, 2, 0}));
    // The scaled width drives the row: d is centred at 2.0 / 2 = 1.0 and a at 2.0 + 0.5 + 1.0 / 2
    // = 3.0. Unscaled, they would be at 0.5 and 2.0.
    EXPECT_FLOAT_EQ(Child(level, "item/d").GetTransform().LocalPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(Child(level, "item/a").GetTransform().LocalPosition().x, 3.0f);
}

TEST_F(SpriteLayoutTest, TheBarHoldsFourAndEnablingTwiceKeepsOneEntry) {
    SceneObject& level = Spawn(kTray);
    auto& group = Get<SpriteHorizontalGroup>(level, "item");
    for (const char* name : {"a", "b", "c"}) Child(level, std::string("item/") + name).SetActive(true);
    EXPECT_TRUE(group.CanCollectMore());
    // a is already in the row, so this must not add it again; a second entry would fill the fourth
    // place before e is switched on.
    Get<SpriteHorizontalElement>(level, "item/a").PresetLocalPositionX();
    EXPECT_EQ(group.Elements().size(), 3u);
    Child(level, "item/e").SetActive(true);
    EXPECT_FALSE(group.CanCollectMore());
    // Leaving the row frees a place: a, c and e remain, one below the limit.
    Child(level, "item/b").SetActive(false);
    EXPECT_TRUE(group.CanCollectMore());
    // PresetLocalPositionX of an element that is missing adds it.
    Get<SpriteHorizontalElement>(level, "item/b").PresetLocalPositionX();
    // b takes a place even though its object is still inactive: a, c, e and b make four.
    EXPECT_FALSE(group.CanCollectMore());
}

TEST_F(SpriteLayoutTest, AnElementWithoutASpriteOrGroupIsReportedNotFatal) {
    // These objects are active in the data, so their elements try to join the group during Spawn
    // and the errors are logged without a frame being run.
    SceneObject& level = Spawn(R"({ "name": "level", "children": [
        { "name": "item", "components": [ { "type": "SpriteHorizontalGroup" } ] },
        { "name": "blank", "components": [ { "type": "SpriteRenderer" },
                                           { "type": "SpriteHorizontalElement", "group": "item" } ] },
        { "name": "lost", "components": [ { "type": "SpriteRenderer", "sprite": "sprites/square.svg" },
                                          { "type": "SpriteHorizontalElement" } ] } ] })");
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error,
                                 "SpriteHorizontalElement 'blank' shows no sprite and cannot be measured"));
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error, "SpriteHorizontalElement 'lost' has no group"));
    // The single entry is blank, which stays in the row although it cannot be measured; lost has
    // no group to join.
    EXPECT_EQ(Get<SpriteHorizontalGroup>(level, "item").Elements().size(), 1u);
}

// Frames square, bar, dot, shown every 0.2 s.
std::string Animation(bool looping, bool playOnAwake = true) {
    // The flags are spliced in as JSON literals. The renderer is given no sprite, so what it shows
    // later must come from the animation.
    return std::string(R"({ "name": "anim", "components": [ { "type": "SpriteRenderer" },
        { "type": "SpriteAnimation", "interval": 0.2, "isLooping": )") +
           (looping ? "true" : "false") + R"(, "isPlayOnAwake": )" + (playOnAwake ? "true" : "false") +
           R"(, "sprites": [ "sprites/square.svg", "sprites/bar.svg", "sprites/dot.svg" ] } ] })";
}

// The index of the sprite shown, among the animation's frames.
int Frame(SceneObject& o) {
    // The first match wins, so the frames have to be distinct sprites for the index to mean
    // anything. A renderer that shows none of them gives -1.
    const auto& frames = o.GetComponent<game::SpriteAnimation>()->sprites;
    auto shown = o.GetComponent<SpriteRenderer>()->sprite;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i] == shown) return static_cast<int>(i);
    return -1;
}

TEST_F(SpriteLayoutTest, ALoopingAnimationCyclesEveryInterval) {
    SceneObject& o = Spawn(Animation(true));
    // Frame 0 is already up after Spawn, as the animation plays on awake; the list therefore
    // starts with it and the loop adds five changes.
    std::vector<int> seen{Frame(o)};
    for (int i = 0; i < 5; ++i) {
        // At 1/60 s a frame the interval is 12 frames. Running 11 must leave the sprite alone and
        // the 12th must change it, which pins each change to an exact frame.
        h.StepSeconds(0.2 - 1.0 / 60);
        EXPECT_EQ(Frame(o), seen.back()) << "changed early, step " << i;
        h.Step();
        seen.push_back(Frame(o));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

TEST_F(SpriteLayoutTest, AOneShotAnimationStaysOnItsLastFrame) {
    SceneObject& o = Spawn(Animation(false));
    EXPECT_EQ(Frame(o), 0);
    h.StepSeconds(0.2);
    EXPECT_EQ(Frame(o), 1);
    h.StepSeconds(0.2);
    EXPECT_EQ(Frame(o), 2);
    // Five more intervals pass here. A looping animation would go on from frame 2 to (2 + 5) % 3 =
    // 1, so a 2 shows that this one has ended.
    h.StepSeconds(1.0);
    EXPECT_EQ(Frame(o), 2);
}

TEST_F(SpriteLayoutTest, PlayingAPlayingAnimationRunsTwoRoutinesSideBySide) {
    SceneObject& o = Spawn(Animation(true));
    auto& anim = *o.GetComponent<game::SpriteAnimation>();
    h.StepSeconds(0.1);
    // From here the first routine changes the sprite at 0.2 s and 0.4 s, and the second at 0.3 s.
    // Each keeps its own position in the frames, so both step from 0 to 1.
    anim.Play();  // shows frame 0 again, then changes on its own beat, 0.1 s after the first one
    EXPECT_EQ(Frame(o), 0);
    h.StepSeconds(0.1);
    EXPECT_EQ(Frame(o), 1);  // the first routine
    // Both routines show frame 1 as their first change. Putting frame 2 on the renderer by hand
    // makes the second routine's change visible, since the sprite would otherwise be 1 already.
    o.GetComponent<SpriteRenderer>()->sprite = anim.sprites[2];
    h.StepSeconds(0.1);
    EXPECT_EQ(Frame(o), 1);  // the second routine
    h.StepSeconds(0.1);
    EXPECT_EQ(Frame(o), 2);  // the first again
}

TEST_F(SpriteLayoutTest, TheWaitIsMadeOnceSoALaterIntervalDoesNotChangeTheSpeed) {
    SceneObject& o = Spawn(Animation(true, false));
    auto& anim = *o.GetComponent<game::SpriteAnimation>();
    // The object woke with an interval of 0.2 and did not start playing. The wait was made then,
    // so this 1.0 has no effect even though it is set before Play: frame 1 still comes after 0.2
    // s.
    anim.interval = 1.0f;
    anim.Play();
    h.StepSeconds(0.2);
    EXPECT_EQ(Frame(o), 1);
}

TEST_F(SpriteLayoutTest, SwitchingTheObjectOffStopsTheAnimationForGood) {
    SceneObject& o = Spawn(Animation(true));
    // Deactivating ends the running routine, and activating again does not start another, since
    // playing on awake happens just once.
    o.SetActive(false);
    o.SetActive(true);
    h.StepSeconds(1.0);
    // Five intervals have passed; a running animation would be at 5 % 3 = 2, so frame 0 shows that
    // it stands still.
    EXPECT_EQ(Frame(o), 0);
}

TEST_F(SpriteLayoutTest, AnAnimationWithoutFramesIsAnIndexErrorNotACrash) {
    Spawn(
        R"({ "name": "anim", "components": [ { "type": "SpriteRenderer" }, { "type": "SpriteAnimation" } ] })");
    // The routine reads frame 0 of an empty list. The error ends up in the log and the frames go
    // on, so the test reaches its check.
    h.Step(3);
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error, "routine: index out of range: 0 (size 0)"));
}

TEST_F(SpriteLayoutTest, ChangeSetsTheSortingOrderOfItsOwnRenderer) {
    SceneObject& o = Spawn(R"({ "name": "o", "components": [ { "type": "SpriteRenderer", "sortingOrder": 2 },
        { "type": "ChangeSortingOrder", "sortOrder": 7 } ],
        "children": [ { "name": "other", "components": [ { "type": "SpriteRenderer", "sortingOrder": 1 },
                        { "type": "ChangeSortingOrder", "sortOrder": 9, "spriteRenderer": "." } ] } ] })");
    // This component names no renderer, so it falls back to the one on its own object and changes
    // the order from 2 to 7.
    Get<game::ChangeSortingOrder>(o, ".").Change();
    EXPECT_EQ(o.GetComponent<SpriteRenderer>()->sortingOrder, 7);
    // The path "." in the data leads to the root object, not to the child that holds the
    // component. So the root goes from 7 to 9 and the child's own renderer keeps its 1.
    Get<game::ChangeSortingOrder>(o, "other").Change();
    EXPECT_EQ(o.GetComponent<SpriteRenderer>()->sortingOrder, 9);  // a renderer set in the data is kept
    EXPECT_EQ(Get<SpriteRenderer>(o, "other").sortingOrder, 1);
}

}  // namespace

namespace {

TEST_F(SpriteLayoutTest, ATextSetterShowsTheTextOfAnIdFromCallbackLists) {
    SceneObject& o = Spawn(R"({ "name": "sign", "components": [
        { "type": "WorldText", "text": "?" },
        { "type": "TextSetter", "stringById": { "keys": [1, 2, 1], "values": ["one", "two", "uno"] } },
        { "type": "TestRecorder" } ],
        "children": [ { "name": "buttons", "components": [ { "type": "Receiver",
            "onReceived": [ { "target": ".", "call": "TextSetter.Set", "args": [2] },
                            { "target": ".", "call": "TextSetter.Set", "args": [7] },
                            { "target": ".", "call": "TestRecorder.Mark", "args": ["after"] } ] } ] } ] })");
    auto& text = *o.GetComponent<WorldText>();
    Get<game::TextSetter>(o, ".").Set(1);
    EXPECT_EQ(text.Text(), "uno");  // the later pair of a repeated key wins
    // The calls run in list order: Set(2) succeeds, Set(7) fails, then Mark. The targets are paths
    // from the spawned root, so "." is the sign and not the buttons object holding the Receiver.
    Get<game::Receiver>(o, "buttons").OnReceived();
    EXPECT_EQ(text.Text(), "two");  // id 7 is not in the table: an error, and the text stays
    EXPECT_EQ(h.Log().Lines(LogLevel::Error),
              (std::vector<std::string>{"callback TextSetter.Set on 'sign': the map has no such key"}));
    // The mark shows that the failed call did not stop the ones after it in the list.
    EXPECT_EQ(o.GetComponent<gameplay_test::Recorder>()->marks, (std::vector<std::string>{"after"}));
}

}  // namespace
