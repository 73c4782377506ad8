/*
 * Checks how pointer positions become hits, clicks and drags on UI elements. The hit tests ask the
 * event system directly through Raycast, while the click and drag tests send presses, moves and
 * releases through the harness, as a real pointer would. The recorder components write their
 * object's name and the event into one vector owned by the test, so the order can be compared even
 * across several objects. Expected positions are in screen pixels around the centre at (540, 960).
 */
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/testing/testing.h"
#include "engine/testing/testing_input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/object_screen_point.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_graphic.h"
#include "support/ui_fixtures.h"

namespace {

using engine::PointerEventData;
using engine::Vec2;

// The pointer through the engine's input, one frame per change.
class Pointer {
  public:
    explicit Pointer(engine::testing::Harness& h) : h_(h) {}
    void Press(Vec2 p) { engine::testing::Press(h_, p); }
    void Move(Vec2 p) { engine::testing::Move(h_, p); }
    void Release(Vec2 p) { engine::testing::Release(h_, p); }
    // No move between the two, so a tap can't turn into a drag.
    void Tap(Vec2 p) {
        Press(p);
        Release(p);
    }

  private:
    engine::testing::Harness& h_;
};

class Recorder : public engine::Component,
                 public engine::PointerDownReceiver,
                 public engine::PointerUpReceiver,
                 public engine::ClickReceiver {
  public:
    // Not owned. It must be set before the first pointer event, because the handlers use it
    // without a null check.
    std::vector<std::string>* events = nullptr;
    void OnPointerDown(const PointerEventData&) override { events->push_back(Name() + " down"); }
    void OnPointerUp(const PointerEventData&) override { events->push_back(Name() + " up"); }
    void OnPointerClick(const PointerEventData&) override { events->push_back(Name() + " click"); }
};

class DragRecorder : public engine::Component, public engine::DragReceiver {
  public:
    std::vector<std::string>* events = nullptr;
    // Copies of the event data, kept so that positions and deltas can be checked after the gesture
    // is over.
    std::vector<PointerEventData> data;
    void OnDragBegin(const PointerEventData& e) override { Note("begin", e); }
    void OnDrag(const PointerEventData& e) override { Note("drag", e); }
    void OnDragEnd(const PointerEventData& e) override { Note("end", e); }

  private:
    // Adds to both lists together, so data[i] belongs to events[i] as long as nothing else writes
    // to the events vector.
    void Note(const char* what, const PointerEventData& e) {
        events->push_back(Name() + " " + what);
        data.push_back(e);
    }
};

const Vec2 kCentre{540, 960};

// Back (400 x 400) under Outer group > Inner group > Front (200 x 200), all at the screen centre.
std::string GroupsTree() {
    // Back spans x 340..740 and Front 440..640. The two groups carry no graphic, so they can't be
    // hit themselves; they only affect what lies below them.
    return uitest::Canvas(
        uitest::Box("Back", 0, 0, 400, 400, uitest::Image(0, 0, 1)) + "," +
        uitest::Box("Outer", 0, 0, 400, 400, R"({"type": "CanvasGroup"})",
                    uitest::Box("Inner", 0, 0, 400, 400, R"({"type": "CanvasGroup"})",
                                uitest::Box("Front", 0, 0, 200, 200, uitest::Image(1, 0, 0)))));
}

std::string HitName(engine::testing::Harness& h, Vec2 p) {
    // Null means that nothing catches the pointer there; it is turned into text so that the table
    // can compare plain names.
    engine::UIGraphic* g = engine::UIEventSystem::Current()->Raycast(p);
    (void)h;
    return g ? g->Name() : "nothing";
}

TEST(UIHitTest, FindsTheTopmostElementThroughNestedCanvasGroups) {
    struct Case {
        const char* name;
        // Runs after the tree is spawned and before the first frame.
        std::function<void(engine::testing::Harness&)> setup;
        Vec2 at;
        const char* hit;
    };
    // The setups below capture this by reference, so it has to outlive the loop that calls them.
    auto group = [](engine::testing::Harness& h, const char* path) {
        return h.Find(path)->GetComponent<engine::CanvasGroup>();
    };
    const Case cases[] = {
        {"the front element is on top", [](engine::testing::Harness&) {}, kCentre, "Front"},
        {"outside the front element the back one", [](engine::testing::Harness&) {}, kCentre + Vec2{150, 0},
         "Back"},
        {"outside everything", [](engine::testing::Harness&) {}, kCentre + Vec2{300, 0}, "nothing"},
        {"an inner group that lets the pointer through",
         [&](engine::testing::Harness& h) { group(h, "Canvas/Outer/Inner")->blocksPointer = false; }, kCentre,
         "Back"},
        {"an outer group that lets it through carries down the tree",
         [&](engine::testing::Harness& h) { group(h, "Canvas/Outer")->blocksPointer = false; }, kCentre,
         "Back"},
        {"a disabled group has no effect",
         [&](engine::testing::Harness& h) {
             // On its own this setting gives "Back", as in the case before; getting "Front" shows
             // that disabling the group cancels it.
             group(h, "Canvas/Outer")->blocksPointer = false;
             group(h, "Canvas/Outer")->SetEnabled(false);
         },
         kCentre, "Front"},
        {"a group that is not interactable still catches the pointer",
         [&](engine::testing::Harness& h) { group(h, "Canvas/Outer")->interactable = false; }, kCentre,
         "Front"},
        {"a graphic that does not accept the pointer",
         [](engine::testing::Harness& h) {
             h.Find("Canvas/Outer/Inner/Front")->GetComponent<engine::UIImage>()->acceptsPointer = false;
         },
         kCentre, "Back"},
        {"an inactive element",
         [](engine::testing::Harness& h) { h.Find("Canvas/Outer/Inner/Front")->SetActive(false); }, kCentre,
         "Back"},
        {"a transparent element still catches it",
         [](engine::testing::Harness& h) {
             // Opacity affects drawing only: an element with alpha 0 still takes the pointer
             // unless acceptsPointer is off.
             h.Find("Canvas/Outer/Inner/Front")->GetComponent<engine::UIImage>()->SetAlpha(0);
         },
         kCentre, "Front"},
    };
    for (const auto& c : cases) {
        // A new harness for each case, since the setups change the tree for good.
        engine::testing::Harness h;
        ASSERT_NE(h.Spawn(GroupsTree()), nullptr);
        c.setup(h);
        h.Step();
        EXPECT_EQ(HitName(h, c.at), c.hit) << c.name;
        // The yes-or-no query must agree with the raycast at the same point.
        EXPECT_EQ(engine::UIEventSystem::Current()->IsPointerOverUI(c.at), std::string(c.hit) != "nothing")
            << c.name;
    }
}

TEST(UIHitTest, LaterSiblingsAndHigherCanvasesAreOnTop) {
    engine::testing::Harness h;
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("First", 0, 0, 100, 100, uitest::Image(1, 0, 0)) + "," +
                                     uitest::Box("Second", 0, 0, 100, 100, uitest::Image(0, 1, 0)))),
              nullptr);
    h.Step();
    EXPECT_EQ(HitName(h, kCentre), "Second");
    // No frame is stepped before the next hit, so the raycast has to see the new sibling order at
    // once.
    h.Find("Canvas/Second")->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(HitName(h, kCentre), "First");
    // A later canvas of the same sorting order is above; sorted lower, it is below.
    engine::SceneObject* over =
        h.Spawn(uitest::Canvas(uitest::Box("Over", 0, 0, 50, 50, uitest::Image(0, 0, 1))));
    EXPECT_EQ(HitName(h, kCentre), "Over");
    over->GetComponent<engine::Canvas>()->sortingOrder = -1;
    EXPECT_EQ(HitName(h, kCentre), "First");
}

// The pointer keeps a reference to h, so h must be declared before it. The listeners capture this,
// so the fixture must not be copied or moved.
struct ClickFixture {
    engine::testing::Harness h;
    Pointer pointer{h};
    std::vector<std::string> events;
    int clicksA = 0, clicksB = 0;

    // Two buttons side by side: A at (440, 960), B at (640, 960), 100 x 100 each; recorders beside them.
    ClickFixture() {
        std::string button = R"({"type": "UIButton"})";
        h.Spawn(uitest::Canvas(uitest::Box("A", -100, 0, 100, 100, uitest::Image(1, 1, 1) + "," + button) +
                               "," +
                               uitest::Box("B", 100, 0, 100, 100, uitest::Image(1, 1, 1) + "," + button)));
        // The recorder sits on the same object as the button. That gives two separate records of a
        // click: the event text from the receiver and the counter from the button's onClick.
        for (const char* n : {"Canvas/A", "Canvas/B"}) h.Find(n)->AddComponent<Recorder>().events = &events;
        Button("A").onClick.AddListener([this] { ++clicksA; });
        Button("B").onClick.AddListener([this] { ++clicksB; });
        h.Step();
    }
    engine::UIButton& Button(const std::string& n) {
        return *h.Find("Canvas/" + n)->GetComponent<engine::UIButton>();
    }
};

const Vec2 kA{440, 960}, kB{640, 960};

TEST(UIClick, OnlyADownAndUpOnTheSameElementClicks) {
    struct Case {
        const char* name;
        std::vector<std::pair<char, Vec2>> moves;  // p press, m move, r release
        int clicksA, clicksB;
        std::vector<std::string> events;
    };
    // The element that took the press also gets the "up", wherever the release happens, and a
    // click follows only if the release is over that same element. Going from A to B and back
    // covers 200 pixels each way and still clicks, because no drag recorder is attached here to
    // take over the press.
    const Case cases[] = {
        {"down and up on A", {{'p', kA}, {'r', kA}}, 1, 0, {"A down", "A up", "A click"}},
        {"down on A, up on B", {{'p', kA}, {'m', kB}, {'r', kB}}, 0, 0, {"A down", "A up"}},
        {"down on A, away and back",
         {{'p', kA}, {'m', kB}, {'m', kA + Vec2{20, 20}}, {'r', kA + Vec2{20, 20}}},
         1,
         0,
         {"A down", "A up", "A click"}},
        {"down on nothing, up on A", {{'p', {100, 100}}, {'m', kA}, {'r', kA}}, 0, 0, {}},
        {"down on B, up on nothing", {{'p', kB}, {'r', {100, 100}}}, 0, 0, {"B down", "B up"}},
        {"two taps",
         {{'p', kB}, {'r', kB}, {'p', kB}, {'r', kB}},
         0,
         2,
         {"B down", "B up", "B click", "B down", "B up", "B click"}},
    };
    for (const auto& c : cases) {
        ClickFixture f;
        // Each entry is a single pointer change, played in order.
        for (auto [kind, at] : c.moves) {
            if (kind == 'p')
                f.pointer.Press(at);
            else if (kind == 'm')
                f.pointer.Move(at);
            else
                f.pointer.Release(at);
        }
        EXPECT_EQ(f.clicksA, c.clicksA) << c.name;
        EXPECT_EQ(f.clicksB, c.clicksB) << c.name;
        EXPECT_EQ(f.events, c.events) << c.name;
    }
}

TEST(UIClick, ButtonsThatAreNotInteractableDoNotClickAndLookDisabled) {
    {
        ClickFixture f;
        f.Button("A").SetInteractable(false);
        f.pointer.Tap(kA);
        EXPECT_EQ(f.clicksA, 0);
        auto* image = f.h.Find("Canvas/A")->GetComponent<engine::UIImage>();
        // The tint is compared after the tap, so the ignored press must not have left the pressed
        // look behind.
        EXPECT_EQ(image->tint, f.Button("A").disabledTint);
        f.Button("A").SetInteractable(true);
        f.pointer.Tap(kA);
        EXPECT_EQ(f.clicksA, 1);
        EXPECT_EQ(image->tint, engine::Color::White());
    }
    {
        // A group above that is not interactable switches every button below it off.
        ClickFixture f;
        // Added to the canvas root, above both buttons, whose own interactable settings stay
        // untouched.
        f.h.Find("Canvas")->AddComponent<engine::CanvasGroup>().interactable = false;
        f.pointer.Tap(kA);
        f.pointer.Tap(kB);
        EXPECT_EQ(f.clicksA + f.clicksB, 0);
        // The answer includes the groups above the button, not just its own setting.
        EXPECT_FALSE(f.Button("B").IsInteractable());
    }
}

TEST(UIClick, APressedButtonIsTintedUntilReleased) {
    ClickFixture f;
    auto* image = f.h.Find("Canvas/A")->GetComponent<engine::UIImage>();
    f.pointer.Press(kA);
    EXPECT_TRUE(f.Button("A").IsPressed());
    EXPECT_EQ(image->tint, f.Button("A").pressedTint);
    // Leaves A with the press still held and lets go over B: the release must reset A even though
    // the pointer is no longer on it.
    f.pointer.Move(kB);
    f.pointer.Release(kB);
    EXPECT_FALSE(f.Button("A").IsPressed());
    EXPECT_EQ(image->tint, engine::Color::White());
}

TEST(UIClick, ClickListsFromContentRunAndAFailingOneIsLogged) {
    engine::testing::Harness h;
    Pointer pointer(h);
    // The click list comes from the content: it calls SetActive(false) on the object named Flag.
    std::string button = R"({"type": "UIButton", "onClick": [
        {"target": "Flag", "call": "SceneObject.SetActive", "args": [false]}]})";
    ASSERT_NE(
        h.Spawn(uitest::Canvas(uitest::Box("Flag", 300, 300, 10, 10) + "," +
                               uitest::Box("Go", 0, 0, 100, 100, uitest::Image(1, 1, 1) + "," + button))),
        nullptr);
    // A second listener, added in code, throws. The exception must not escape from the tap; its
    // message has to turn up in the log instead.
    h.Find("Canvas/Go")->GetComponent<engine::UIButton>()->onClick.AddListener([] {
        throw std::runtime_error("boom");
    });
    pointer.Tap(kCentre);
    // Find has to return Flag although it is now inactive.
    EXPECT_FALSE(h.Find("Canvas/Flag")->ActiveSelf());
    EXPECT_TRUE(h.Log().ContainsSubstring("boom"));
}

TEST(UIDrag, BeginsPastTheThresholdFollowsThePointerAndEndsOnRelease) {
    engine::testing::Harness h;
    Pointer pointer(h);
    std::vector<std::string> events;
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("Handle", 0, 0, 100, 100, uitest::Image(1, 1, 1)))),
              nullptr);
    auto& drag = h.Find("Canvas/Handle")->AddComponent<DragRecorder>();
    drag.events = &events;
    h.Step();
    pointer.Press(kCentre);
    pointer.Move(kCentre + Vec2{4, 0});  // below the 10 pixel threshold
    EXPECT_TRUE(events.empty());
    // 15 pixels from the press, past the threshold. This one move gives both the begin and the
    // first drag event.
    pointer.Move(kCentre + Vec2{15, 0});
    pointer.Move(kCentre + Vec2{300, 40});  // far outside the handle: the drag stays with it
    pointer.Move(kCentre + Vec2{300, 40});  // no movement, no drag event
    pointer.Release(kCentre + Vec2{310, 40});
    // The three drags come from the move to 15, the move to 300 and the release at 310, which
    // moves the pointer once more before the end event. The repeated move to 300 adds none.
    EXPECT_EQ(events, (std::vector<std::string>{"Handle begin", "Handle drag", "Handle drag", "Handle drag",
                                                "Handle end"}));
    ASSERT_EQ(drag.data.size(), 5u);
    EXPECT_EQ(drag.data[0].pressPosition, kCentre);
    EXPECT_EQ(drag.data[0].position, (kCentre + Vec2{15, 0}));
    // Measured from the previous position and not from the press: 300 - 15 = 285 across and 40 up.
    EXPECT_EQ(drag.data[2].delta, (Vec2{285, 40}));
    // The release at 310 is 10 further than the last move at 300.
    EXPECT_EQ(drag.data[3].delta, (Vec2{10, 0}));
    EXPECT_EQ(drag.data[4].position, (kCentre + Vec2{310, 40}));
    // The flag is still set while the end event is delivered; the event system's dragged object is
    // cleared by the time the release is done.
    EXPECT_TRUE(drag.data[4].dragging);
    EXPECT_EQ(engine::UIEventSystem::Current()->DraggedObject(), nullptr);
}

TEST(UIDrag, ADragTakenByAParentEndsTheButtonsPressWithoutAClick) {
    ClickFixture f;
    // The canvas is an ancestor of A, so a drag that starts on the button is offered up the tree
    // and taken here.
    auto& drag = f.h.Find("Canvas")->AddComponent<DragRecorder>();
    drag.events = &f.events;
    f.pointer.Press(kA);
    f.pointer.Move(kA + Vec2{5, 0});
    // Past the threshold. A gets its "up" before the canvas gets "begin", so the button never
    // stays pressed during someone else's drag.
    f.pointer.Move(kA + Vec2{30, 0});
    f.pointer.Release(kA + Vec2{30, 0});
    EXPECT_EQ(f.clicksA, 0);
    // There is just one drag event, as the release is at the position of the last move. No "A
    // click" follows, although the pointer is still over A.
    EXPECT_EQ(f.events,
              (std::vector<std::string>{"A down", "A up", "Canvas begin", "Canvas drag", "Canvas end"}));
    // A wobble below the threshold is still a tap.
    f.events.clear();
    f.pointer.Press(kA);
    // About 5.8 pixels from the press, below the threshold of 10, so the canvas takes no drag and
    // the button keeps its press.
    f.pointer.Move(kA + Vec2{5, 3});
    f.pointer.Release(kA + Vec2{5, 3});
    EXPECT_EQ(f.clicksA, 1);
}

TEST(UIDrag, AReceiverDestroyedDuringItsEventIsNotCalledAgain) {
    engine::testing::Harness h;
    Pointer pointer(h);
    std::vector<std::string> events;
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("Handle", 0, 0, 100, 100, uitest::Image(1, 1, 1)))),
              nullptr);
    h.Find("Canvas/Handle")->AddComponent<DragRecorder>().events = &events;
    h.Step();
    pointer.Press(kCentre);
    // Passes the threshold, so the handle is now the object being dragged.
    pointer.Move(kCentre + Vec2{50, 0});
    // Destroyed between two pointer frames with the drag still under way. The move and the release
    // that follow must cope with the missing receiver, and the list stays at the two events
    // recorded before.
    engine::DestroyImmediate(h.Find("Canvas/Handle"));
    pointer.Move(kCentre + Vec2{80, 0});
    pointer.Release(kCentre + Vec2{80, 0});
    EXPECT_EQ(events, (std::vector<std::string>{"Handle begin", "Handle drag"}));
}

}  // namespace

namespace {

TEST(UIClick, TappingAUIElementByNameAimsAtTheMiddleOfItsRectangle) {
    engine::testing::Harness h;
    // The pivot at the lower-left corner: the middle is 50 to the right of and 25 above the position.
    std::string button =
        R"({"name": "Go", "components": [{"type": "UIRect", "pivot": [0, 0], "size": [100, 50]},
                              {"type": "UIImage"}, {"type": "UIButton"}]})";
    ASSERT_NE(h.Spawn(uitest::Canvas(button)), nullptr);
    int clicks = 0;
    h.Find("Canvas/Go")->GetComponent<engine::UIButton>()->onClick.AddListener([&] { ++clicks; });
    h.Step();
    engine::Vec2 at;
    std::string error;
    ASSERT_TRUE(engine::ObjectScreenPoint("Canvas/Go", at, error)) << error;  // no camera needed
    // The rectangle starts at the screen centre and extends right and up: 540 + 100 / 2 = 590 and
    // 960 + 50 / 2 = 985. Using the object's position instead would aim at its corner.
    EXPECT_EQ(at, (Vec2{590, 985}));
    // Looks the object up by path and taps it, and the click count shows that the tap reached the
    // button.
    ASSERT_TRUE(engine::testing::TapObject(h, "Canvas/Go"));
    EXPECT_EQ(clicks, 1);
}

}  // namespace
