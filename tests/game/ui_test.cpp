// The UI manager with its popup registry and counts, the popup base, staged animation groups,
// button click feedback, and the collect-item and level-title popups.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/content/resources.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/testing.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_rect.h"
#include "game/common/extensions/graphic_extensions.h"
#include "game/core/audio/audio_manager.h"
#include "game/ui/animation_group/animation_group.h"
#include "game/ui/animation_group/fade_canvas_group.h"
#include "game/ui/animation_group/fade_graphic.h"
#include "game/ui/animation_group/popping.h"
#include "game/ui/base/ui_manager.h"
#include "game/ui/button/button_click.h"
#include "game/ui/popups/popup_collect_item.h"
#include "game/ui/popups/popup_level_title.h"

using namespace engine;
using namespace game;
namespace et = engine::testing;

namespace {

class TestPanel : public PanelBase {};
// Registered by name so that the screen's JSON can place this panel as a component.
static TypeRegistration<TestPanel> testPanelType("UiTestPanel",
                                                 [](auto& t) { t.template Base<PanelBase>(); });
// Never placed on the screen and not registered: it is only a type to ask for and not get.
class OtherPanel : public PanelBase {};

// The tolerance of the timing checks: an event due between two frames is seen at the next one, so
// it can be up to a frame late.
constexpr double kFrame = 1.0 / 60;

// A plain popup with an entry animation: a fade of the whole popup and a pop of its box.
constexpr const char* kAnimatedPopup = R"({ "name": "Popup",
  "components": [ { "type": "UIRect", "size": [600, 400] }, { "type": "CanvasGroup" },
                  { "type": "AnimationGroup", "canvasGroup": ".",
                    "animations": [ { "type": "FadeCanvasGroup", "canvasGroup": "." },
                                    { "type": "Popping", "transform": "Box" } ] },
                  { "type": "PopupInternet", "myTransform": ".", "animationGroup": "." } ],
  "children": [ { "name": "Box", "components": [ { "type": "UIRect" }, { "type": "UIImage" },
                                                  { "type": "UIButton" } ] } ] })";

// Without an animation group. The fixture stores this same text as the Lose popup, and a test
// later stores it as Settings, so which popup it is depends on the resource's name and not on the
// component's type.
constexpr const char* kPlainPopup = R"({ "name": "Plain",
  "components": [ { "type": "UIRect" }, { "type": "PopupInternet", "myTransform": "." } ] })";

// The `itemSize` band of 100 to 300 is what the expected sizes in the picture test are worked out
// from.
constexpr const char* kCollectPopup = R"({ "name": "Collect",
  "components": [ { "type": "UIRect" },
                  { "type": "PopupCollectItem", "myTransform": ".", "itemImage": "Item",
                    "itemSize": { "min": 100, "max": 300 } } ],
  "children": [ { "name": "Item", "components": [ { "type": "UIRect" }, { "type": "UIImage" } ] } ] })";

// The background image sits on the root and the text on the child Card, so the closing fade and
// the closing shrink can be checked on separate objects.
constexpr const char* kTitlePopup = R"({ "name": "Title",
  "components": [ { "type": "UIRect" }, { "type": "UIImage" },
                  { "type": "PopupLevelTitle", "myTransform": ".", "backgroundImage": ".", "popupTransform": "Card",
                    "titleText": "Card" } ],
  "children": [ { "name": "Card", "components": [ { "type": "UIRect" }, { "type": "UIText" } ] } ] })";

// The manager finds its parts by paths from the scene's root, so renaming an object here means
// changing its path as well. The blocker starts inactive, as the blocker counts expect.
constexpr const char* kScreen = R"({ "name": "Canvas",
  "components": [ { "type": "Canvas" },
                  { "type": "UIManager", "panel": "Canvas/Panel", "popupParent": "Canvas/Popups",
                    "blocker": "Canvas/Blocker" } ],
  "children": [ { "name": "Panel", "components": [ { "type": "UIRect" }, { "type": "UiTestPanel" } ] },
                { "name": "Popups", "components": [ { "type": "UIRect" } ] },
                { "name": "Blocker", "active": false, "components": [ { "type": "UIRect" }, { "type": "UIImage" } ] } ] })";

// Base of the UI tests: a scratch content folder with one screen and a few popups, a harness over
// it, and an audio manager that outlives scene loads. The constructor ends with the screen loaded
// and `ui` set to its manager, so a test can open popups at once.
class UiTest : public ::testing::Test {
  protected:
    UiTest() {
        content.Write("scenes/Screen.json", std::string(R"({ "objects": [ )") + kScreen + " ] }");
        content.Write("resources/PopupWin.json", kAnimatedPopup);
        content.Write("resources/PopupLose.json", kPlainPopup);
        content.Write("resources/PopupCollectItem.json", kCollectPopup);
        content.Write("resources/PopupLevelTitle.json", kTitlePopup);
        // Has no popup component on purpose: the test of wrong assets opens it and expects to be
        // refused.
        content.Write("resources/PopupHint.json",
                      R"({ "name": "NotAPopup", "components": [ { "type": "UIRect" } ] })");
        // The curve goes from 0 up to 1 and back to 0 over 0.25 s, so a button is fully pressed,
        // at scale 0.9, after 0.125 s and back at rest at the end.
        content.Write("click.json", R"({ "type": "ButtonClickConfig", "Duration": 0.25, "Scale": 0.9,
                                         "Curve": [[0, 0], [0.5, 1], [1, 0]] })");
        h = std::make_unique<et::Harness>(et::HarnessOptions{.contentDirs = {content.Path()}});
        // The popup sound and the click sound come from a long-lived audio manager.
        SceneObject* core = SceneObject::Create("Core");
        // The screen is loaded further down, and a test may load it again; without this the audio
        // manager would go with the old scene.
        KeepAcrossSceneLoads(core);
        auto& audio = core->AddComponent<AudioManager>();
        // The sound source hangs below the kept object, so it stays through scene loads together
        // with its manager.
        audio.soundSource = &SceneObject::Create("Sound", &core->GetTransform())->AddComponent<AudioSource>();
        audio.soundById.Set(SoundId::Popup, AudioClip::Make("popup", 0.3f));
        audio.soundById.Set(SoundId::ClickButton, AudioClip::Make("click", 0.1f));
        EXPECT_TRUE(h->LoadScene("Screen"));
        // Read after the load, since the manager is part of the scene. A test that loads the
        // screen again must fetch the instance anew, because this pointer then dangles.
        ui = UIManager::Instance();
    }
    Transform& Popups() { return h->Find("Canvas/Popups")->GetTransform(); }
    // Counts over everything recorded so far, not since the last call, so tests compare running
    // totals.
    int Heard(const std::string& clip) const {
        int n = 0;
        for (const AudioEvent& e : AudioSystem::Current()->Recorded()) n += e.clip == clip;
        return n;
    }
    // Runs frames until `done` holds; the game time that took.
    template <class F>
    double TimeUntil(F done, double limit = 5) {
        // The condition is checked before the first frame, so the result is 0 if it already holds.
        // If it never does, the result is about `limit`, which makes the caller's comparison with
        // the expected time fail instead of hanging the test.
        double start = h->GetEngine().GetClock().Now();
        while (!done() && h->GetEngine().GetClock().Now() - start < limit) h->Step();
        return h->GetEngine().GetClock().Now() - start;
    }

    et::TempDir content;
    std::unique_ptr<et::Harness> h;
    UIManager* ui = nullptr;
};

// ---- UIManager and PopupBase -----------------------------------------------------------------

TEST_F(UiTest, APopupIsMadeOnceUnderItsParentAndReusedAfterClosing) {
    ui->OpenPopup(PopupId::Lose);
    ASSERT_EQ(Popups().ChildCount(), 1u);
    PopupBase* first = ui->Popup(PopupId::Lose);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Owner().GetTransform().Parent(), &Popups());
    EXPECT_TRUE(ui->IsPopupOpen(PopupId::Lose));
    first->Close();
    EXPECT_FALSE(ui->IsPopupOpen(PopupId::Lose));
    // Closing only hides the popup from the open ones; the object stays registered, which is why
    // the second opening adds no child.
    EXPECT_TRUE(ui->IsPopupInstantiated(PopupId::Lose));
    ui->OpenPopup(PopupId::Lose);
    EXPECT_EQ(Popups().ChildCount(), 1u);
    EXPECT_EQ(ui->Popup(PopupId::Lose), first);
}

TEST_F(UiTest, TheNextSceneStartsWithAnEmptyRegistry) {
    ui->OpenPopup(PopupId::Lose);
    // A Ref turns false when its object is destroyed, while the raw `ui` pointer would give no
    // sign of it.
    Ref<UIManager> old = ui;
    ASSERT_TRUE(h->LoadScene("Screen"));
    EXPECT_FALSE(old);  // went with its scene
    UIManager* next = UIManager::Instance();
    EXPECT_EQ(next->Owner().Name(), "Canvas");
    EXPECT_FALSE(next->IsPopupInstantiated(PopupId::Lose));
    EXPECT_EQ(next->PopupOpenCount(), 0);
    // Opening again must build a new object under the new scene's parent, not reach for one that
    // went with the old scene.
    next->OpenPopup(PopupId::Lose);
    EXPECT_EQ(h->Find("Canvas/Popups")->GetTransform().ChildCount(), 1u);
}

TEST_F(UiTest, TheLastOpenedPopupIsInFrontAndEveryOpenIsCounted) {
    ui->OpenPopup(PopupId::Lose);
    ui->OpenPopup(PopupId::Win);
    PopupBase* lose = ui->Popup(PopupId::Lose);
    PopupBase* win = ui->Popup(PopupId::Win);
    ASSERT_TRUE(lose && win);
    // The sibling index is the drawing order, so the higher of the two indexes is in front.
    EXPECT_EQ(win->GetTransform().SiblingIndex(), 1);
    EXPECT_EQ(ui->PopupOpenCount(), 2);
    EXPECT_TRUE(ui->HasOpenPopup());
    ui->OpenPopup(PopupId::Lose);  // opening an open popup counts again and brings it forward
    EXPECT_EQ(lose->GetTransform().SiblingIndex(), 1);
    EXPECT_EQ(ui->PopupOpenCount(), 3);
    // Lose was opened twice and Win once, which makes 3. The two closes of Lose bring the count to
    // 1, so something is still open until Win closes and it reaches 0.
    lose->Close();
    lose->Close();
    EXPECT_TRUE(ui->HasOpenPopup());
    win->Close();
    EXPECT_EQ(ui->PopupOpenCount(), 0);
    EXPECT_FALSE(ui->HasOpenPopup());
    // Each opening plays the sound, including the one of a popup that was already open.
    EXPECT_EQ(Heard("popup"), 3);
}

TEST_F(UiTest, APopupOfThisSceneThatIsDestroyedCountsAsAbsent) {
    ui->OpenPopup(PopupId::Lose);
    // Destroyed from outside, without a Close, so the manager has to notice by itself that its
    // entry no longer points to an object.
    DestroyImmediate(&ui->Popup(PopupId::Lose)->Owner());
    EXPECT_FALSE(ui->IsPopupInstantiated(PopupId::Lose));
    ui->OpenPopup(PopupId::Lose);
    EXPECT_TRUE(ui->IsPopupOpen(PopupId::Lose));
}

TEST_F(UiTest, AskingForAClosedPopupLogsItsName) {
    // Popup returns only a popup that is open. One never opened and one closed again both give
    // null and an error naming the popup, so callers must check the result.
    EXPECT_EQ(ui->Popup(PopupId::Internet), nullptr);
    EXPECT_TRUE(h->Log().Contains(LogLevel::Error, "Need to open popup first: Internet"));
    ui->OpenPopup(PopupId::Lose);
    ui->Popup(PopupId::Lose)->Close();
    EXPECT_EQ(ui->Popup(PopupId::Lose), nullptr);
    EXPECT_TRUE(h->Log().Contains(LogLevel::Error, "Need to open popup first: Lose"));
}

TEST_F(UiTest, AMissingOrWrongAssetOpensNothingAndIsTriedAgain) {
    // Settings has no file at this point, and Hint has one without a popup component. Both must
    // leave no child, no count and no registry entry behind.
    ui->OpenPopup(PopupId::Settings);
    ui->OpenPopup(PopupId::Hint);
    EXPECT_EQ(Popups().ChildCount(), 0u);
    EXPECT_EQ(ui->PopupOpenCount(), 0);
    EXPECT_FALSE(ui->IsPopupInstantiated(PopupId::Hint));
    EXPECT_TRUE(h->Log().Contains(LogLevel::Error, "The popup PopupSettings could not be loaded"));
    EXPECT_TRUE(h->Log().Contains(LogLevel::Error, "The popup PopupHint has no popup component at its root"));
    content.Write("resources/PopupSettings.json", kPlainPopup);
    // The cache is emptied so that the next opening looks at the content folder again and finds
    // the file just written.
    h->GetEngine().GetResources().ClearCache();
    ui->OpenPopup(PopupId::Settings);
    EXPECT_TRUE(ui->IsPopupOpen(PopupId::Settings));
}

TEST_F(UiTest, APopupTemplateWithoutARootObjectIsLoggedAndOpensNothing) {
    // The file is valid JSON in the form of a list of objects, but the list is empty, so loading
    // succeeds and there is still nothing to place.
    content.Write("resources/PopupConfirmBackHome.json", R"({ "objects": [] })");
    ui->OpenPopup(PopupId::ConfirmBackHome);
    EXPECT_TRUE(h->Log().Contains(LogLevel::Error, "The popup PopupConfirmBackHome has no root object"));
    EXPECT_EQ(Popups().ChildCount(), 0u);
    EXPECT_EQ(ui->PopupOpenCount(), 0);
    EXPECT_FALSE(ui->IsPopupInstantiated(PopupId::ConfirmBackHome));
}

TEST_F(UiTest, PanelAndBlockerFollowTheirNestingCounts) {
    SceneObject* panel = h->Find("Canvas/Panel");
    SceneObject* blocker = h->Find("Canvas/Blocker");
    ui->DisablePanel();
    ui->DisablePanel();
    // Two hides and one show leave one hide outstanding, so the panel stays hidden. Only the
    // second show brings the count to 0 and the panel back.
    ui->EnablePanel();
    EXPECT_FALSE(panel->ActiveSelf());
    ui->EnablePanel();
    EXPECT_TRUE(panel->ActiveSelf());
    ui->EnablePanel();  // below 0 still shows it; the next hide only brings it back to 0
    ui->DisablePanel();
    EXPECT_TRUE(panel->ActiveSelf());

    ui->EnableBlocker();
    ui->EnableBlocker();
    // The blocker works the other way round: two enables and one disable leave one, so it stays up
    // until the second disable.
    ui->DisableBlocker();
    EXPECT_TRUE(blocker->ActiveSelf());
    ui->DisableBlocker();
    EXPECT_FALSE(blocker->ActiveSelf());
}

TEST_F(UiTest, PanelOfATypeIsThePanelOnlyWhenItIsOne) {
    EXPECT_NE(ui->Panel<TestPanel>(), nullptr);
    // The wrong type gives null quietly; the last check makes sure that asking does not log an
    // error.
    EXPECT_EQ(ui->Panel<OtherPanel>(), nullptr);
    EXPECT_EQ(ui->Panel(), ui->Panel<TestPanel>());
    EXPECT_EQ(h->Log().Count(LogLevel::Error), 0);
}

TEST_F(UiTest, APopupWithoutAnimationIsInteractiveAtOnce) {
    ui->OpenPopup(PopupId::Lose);
    PopupBase* lose = ui->Popup(PopupId::Lose);
    ASSERT_NE(lose, nullptr);
    EXPECT_TRUE(lose->Owner().ActiveInHierarchy());
    EXPECT_EQ(Heard("popup"), 1);
}

TEST_F(UiTest, AnAnimatedPopupStaysInertUntilItsEntryHasPlayed) {
    ui->OpenPopup(PopupId::Win);
    PopupBase* win = ui->Popup(PopupId::Win);
    ASSERT_NE(win, nullptr);
    auto* box = h->Find("Canvas/Popups/Popup/Box")->GetComponent<UIButton>();
    auto* group = win->GetComponent<CanvasGroup>();
    // Checked before any frame has run: the popup must already be at the start of its fade, or it
    // would flash up at full strength for a frame.
    EXPECT_EQ(group->alpha, 0);
    // The button itself is not switched off. It follows the canvas group above it, which the
    // animation group turns off while the entry plays.
    EXPECT_FALSE(box->IsInteractable());
    // 0.25 + 0.25 + 0.5 s
    double t = TimeUntil([&] { return box->IsInteractable(); });
    // The fade starts after one 0.25 s interval and the pop after a second one. The pop then takes
    // 0.5 s, and its end is the end of the entry.
    EXPECT_NEAR(t, 1.0, kFrame + 1e-6);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_NEAR(box->GetTransform().LocalScale().x, 1, 1e-4);
}

// ---- AnimationGroup --------------------------------------------------------------------------

class AnimationGroupTest : public UiTest {
  protected:
    // A group of the given elements on an object with a canvas group and a button, below the canvas.
    AnimationGroup& Group(const std::string& animations, int state = 0) {
        // `animations` is the inside of a JSON list, so several elements need commas between them,
        // and an empty string gives an empty list. A `state` of 0 starts the elements hidden, and
        // 1 starts them shown.
        std::string json =
            R"({ "name": "Group", "components": [ { "type": "UIRect" }, { "type": "CanvasGroup" },
            { "type": "AnimationGroup", "canvasGroup": ".", "state": )" +
            std::to_string(state) + R"(, "animations": [ )" + animations + R"( ] } ],
            "children": [ { "name": "Box", "components": [ { "type": "UIRect" }, { "type": "UIImage" },
                                                             { "type": "UIButton" } ] } ] })";
        SceneObject* o = h->Spawn(json);
        EXPECT_NE(o, nullptr);
        return *o->GetComponent<AnimationGroup>();
    }
    Transform& Box(AnimationGroup& g) { return *g.GetTransform().Find("Box"); }
    bool Interactable(AnimationGroup& g) { return g.GetComponent<CanvasGroup>()->interactable; }
};

TEST_F(AnimationGroupTest, OnePopWaitsItsIntervalOvershootsAndEndsAfterThreeQuarters) {
    AnimationGroup& g = Group(R"({ "type": "Popping", "transform": "Box" })");
    // Init puts the elements at the values of their starting state without waiting for a frame,
    // here scale 0.
    g.Init();
    EXPECT_EQ(Box(g).LocalScale(), Vec3(0, 0, 0));
    int done = 0;
    double start = h->GetEngine().GetClock().Now(), scaleStarted = -1, completedAt = -1;
    float peak = 0;
    g.Forward([&] {
        ++done;
        completedAt = h->GetEngine().GetClock().Now() - start;
    });
    EXPECT_FALSE(Interactable(g));
    // Runs well past the expected end at 0.75 s, so a second call of the callback would be seen in
    // `done`.
    while (h->GetEngine().GetClock().Now() - start < 1.2) {
        h->Step();
        float s = Box(g).LocalScale().x;
        // Notes the first frame on which the scale has left 0. At its very start the tween still
        // shows 0, so this comes about a frame after the interval of 0.25 s.
        if (s > 0 && scaleStarted < 0) scaleStarted = h->GetEngine().GetClock().Now() - start;
        peak = std::max(peak, s);
    }
    EXPECT_NEAR(scaleStarted, 0.25 + kFrame, kFrame + 1e-6);
    EXPECT_GT(peak, 1.05f);  // out-back goes beyond its end
    // One interval of 0.25 s and then the pop's 0.5 s.
    EXPECT_NEAR(completedAt, 0.75, kFrame + 1e-6);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Interactable(g));
    EXPECT_NEAR(Box(g).LocalScale().x, 1, 1e-5);
}

TEST_F(AnimationGroupTest, BackwardStartsTheLastElementAtOnceAndEndsAfterThreeQuarters) {
    AnimationGroup& g = Group(R"({ "type": "Popping", "transform": "Box" })", 1);
    g.Init();
    EXPECT_EQ(Box(g).LocalScale(), Vec3(1, 1, 1));
    double completedAt = -1, start = h->GetEngine().GetClock().Now();
    g.Backward([&] { completedAt = h->GetEngine().GetClock().Now() - start; });
    // Two frames are far less than the 0.25 s interval, so a scale already below 1 shows that the
    // way back does not wait first.
    h->Step(2);
    EXPECT_LT(Box(g).LocalScale().x, 1);
    TimeUntil([&] { return completedAt >= 0; });
    EXPECT_NEAR(completedAt, 0.75, kFrame + 1e-6);
    // Compared exactly: the end of the pass must set the end value itself and not stop just short
    // of it.
    EXPECT_EQ(Box(g).LocalScale(), Vec3(0, 0, 0));
    EXPECT_TRUE(Interactable(g));
}

TEST_F(AnimationGroupTest, ThreeElementsStaggerByTheirIntervalsEitherWay) {
    const std::string elements = R"({ "type": "FadeCanvasGroup", "canvasGroup": "." },
        { "type": "FadeGraphic", "graphic": "Box" }, { "type": "Popping", "transform": "Box" })";
    // The forward schedule: the canvas fade starts at 0.25 s, the image fade at 0.5 s and the pop
    // at 0.75 s. The pop takes 0.5 s, so the whole pass ends at 1.25 s.
    AnimationGroup& g = Group(elements);
    g.Init();
    auto* image = Box(g).Owner().GetComponent<UIImage>();
    auto* group = g.GetComponent<CanvasGroup>();
    EXPECT_EQ(image->color.a, 0);
    EXPECT_EQ(group->alpha, 0);
    double completedAt = -1, start = h->GetEngine().GetClock().Now();
    g.Forward([&] { completedAt = h->GetEngine().GetClock().Now() - start; });
    // 0.45 s lies between the first start and the second, so only the canvas fade may have moved.
    h->StepSeconds(0.45);
    EXPECT_GT(group->alpha, 0);    // started at 0.25
    EXPECT_EQ(image->color.a, 0);  // starts at 0.5
    TimeUntil([&] { return completedAt >= 0; });
    EXPECT_NEAR(completedAt, 1.25, kFrame + 1e-6);
    EXPECT_EQ(image->color.a, 1);

    // Backward: the pop first, at once; the canvas fade last, at 0.5.
    completedAt = -1;
    start = h->GetEngine().GetClock().Now();
    g.Backward([&] { completedAt = h->GetEngine().GetClock().Now() - start; });
    // On the way back 0.45 s is past the starts of the pop and of the image fade but short of 0.5
    // s, so the canvas must still be fully visible.
    h->StepSeconds(0.45);
    EXPECT_LT(Box(g).LocalScale().x, 1);
    EXPECT_LT(image->color.a, 1);
    EXPECT_EQ(group->alpha, 1);
    TimeUntil([&] { return completedAt >= 0; });
    EXPECT_NEAR(completedAt, 1.25, kFrame + 1e-6);
    EXPECT_EQ(group->alpha, 0);
}

TEST_F(AnimationGroupTest, AReplacedPassNeverCompletes) {
    AnimationGroup& g = Group(R"({ "type": "Popping", "transform": "Box" })");
    g.Init();
    std::vector<int> completed;
    g.Forward([&] { completed.push_back(1); });
    h->StepSeconds(0.1);
    // Replaces the first pass at 0.1 s, so the new one is due to end at 0.1 + 0.75 = 0.85 s.
    g.Forward([&] { completed.push_back(2); });
    // Now at 0.8 s: the first pass would have ended at 0.75 s, so this is where a pass that had
    // not been stopped would turn the controls on too early.
    h->StepSeconds(0.7);
    EXPECT_FALSE(Interactable(g));  // off until the newer pass ends
    h->StepSeconds(0.2);
    EXPECT_EQ(completed, std::vector<int>{2});
    EXPECT_TRUE(Interactable(g));
}

TEST_F(AnimationGroupTest, StateOneShowsEverythingAndForwardChangesNothing) {
    AnimationGroup& g = Group(R"({ "type": "FadeCanvasGroup", "canvasGroup": "." },
                                 { "type": "FadeGraphic", "graphic": "Box" },
                                 { "type": "Popping", "transform": "Box" })",
                              1);
    auto* image = Box(g).Owner().GetComponent<UIImage>();
    // The image, the canvas group and the box are all moved away from their shown values, so that
    // Init has something to correct. The image must get only its alpha back and keep its colour.
    image->color = {0.2f, 0.4f, 0.6f, 0.3f};
    g.GetComponent<CanvasGroup>()->alpha = 0.5f;
    Box(g).SetLocalScale({0.1f, 0.1f, 0.1f});
    g.Init();
    EXPECT_EQ(image->color, Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(g.GetComponent<CanvasGroup>()->alpha, 1);
    EXPECT_EQ(Box(g).LocalScale(), Vec3(1, 1, 1));
    g.Forward(nullptr);
    // Ninety frames are 1.5 s, longer than the 1.25 s of a three-element pass, so each element's
    // turn is covered.
    for (int i = 0; i < 90; ++i) {
        h->Step();
        ASSERT_NEAR(Box(g).LocalScale().x, 1, 1e-6);
        ASSERT_NEAR(image->color.a, 1, 1e-6);
    }
}

TEST_F(AnimationGroupTest, AnEmptyListFailsAtItsEndAndLeavesTheControlsOff) {
    AnimationGroup& g = Group("");
    bool completed = false;
    // The controls go off at the start of the pass and are turned on again only at its end. With
    // no element to look up, the end is not reached and neither is the callback, so a group needs
    // at least one element.
    g.Forward([&] { completed = true; });
    h->Step(3);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(Interactable(g));
    EXPECT_TRUE(h->Log().ContainsSubstring("index"));
}

TEST(GraphicExtensions, AlphaOutsideZeroToOneIsIgnored) {
    et::Harness h;
    auto& image = SceneObject::Create("i")->AddComponent<UIImage>();
    image.color = {0.1f, 0.2f, 0.3f, 0.4f};
    // One value on either side of the range. They are ignored and not held to the nearest bound:
    // 1.2 does not become 1. The bounds 0 and 1 themselves are accepted below.
    for (float a : {1.2f, -0.1f}) {
        GraphicExtensions::ChangeAlpha(image, a);
        EXPECT_EQ(image.color, Color(0.1f, 0.2f, 0.3f, 0.4f));
    }
    GraphicExtensions::ChangeAlpha(image, 0);
    EXPECT_EQ(image.color, Color(0.1f, 0.2f, 0.3f, 0));
    GraphicExtensions::ChangeAlpha(image, 1);
    EXPECT_EQ(image.color, Color(0.1f, 0.2f, 0.3f, 1));
}

// ---- ButtonClick -----------------------------------------------------------------------------

class ButtonClickTest : public UiTest {
  protected:
    // `extra` is placed after the config inside the ButtonClick object, so it must begin with a
    // comma. The click travels as in the game, from the button's onClick list to
    // ButtonClick.OnClick.
    UIButton& Button(const std::string& extra = "") {
        SceneObject* o =
            h->Spawn(R"({ "name": "Button", "components": [ { "type": "UIRect" }, { "type": "UIImage" },
            { "type": "UIButton", "onClick": [ { "target": ".", "call": "ButtonClick.OnClick" } ] },
            { "type": "ButtonClick", "config": "click.json" )" +
                     extra + R"( } ] })");
        EXPECT_NE(o, nullptr);
        return *o->GetComponent<UIButton>();
    }
};

TEST_F(ButtonClickTest, QuickClicksPlayTwoSoundsAndRestartOnePress) {
    UIButton& b = Button();
    Transform& t = b.GetTransform();
    b.Click();
    h->StepSeconds(0.125);
    EXPECT_NEAR(t.LocalScale().x, 0.9f, 0.01f);  // the curve's top: fully pressed
    // Clicked at the deepest point of the first press, where a second press added on top, instead
    // of a restart, would differ the most.
    b.Click();
    EXPECT_EQ(Heard("click"), 2);
    h->Step();
    // One frame is about 0.067 of the press. With straight lines between the curve's points the
    // scale would be 1 - 0.1 * 0.133, about 0.987.
    EXPECT_GT(t.LocalScale().x, 0.98f);  // back at the start of the press
    // With the frame before it this is about 0.127 s after the second click, close to the top of
    // the curve again; the wider tolerance allows for whole frames.
    h->StepSeconds(0.11);
    EXPECT_NEAR(t.LocalScale().x, 0.9f, 0.015f);
    h->StepSeconds(0.2);
    EXPECT_NEAR(t.LocalScale().x, 1, 1e-4);
    EXPECT_EQ(TweenSystem::Current()->ActiveCount(), 1u);  // one press tween, kept for reuse
}

TEST_F(ButtonClickTest, APressStoppedHalfWayIsMadeAgainFromTheRestScale) {
    UIButton& b = Button();
    Transform& t = b.GetTransform();
    b.Click();
    h->StepSeconds(0.125);
    ASSERT_LT(t.LocalScale().x, 0.95f);
    // Leaves the button at about 0.9 with nothing running that would bring it back.
    StopAllTweens();  // as a scene switch does
    b.Click();
    h->StepSeconds(0.125);
    // A press that took the stopped scale for its rest would go down to about 0.9 * 0.9 = 0.81
    // here, and would later end at 0.9 instead of 1.
    EXPECT_NEAR(t.LocalScale().x, 0.9f, 0.01f);
    h->StepSeconds(0.2);
    EXPECT_NEAR(t.LocalScale().x, 1, 1e-4);
}

TEST_F(ButtonClickTest, WithBothSwitchesOffAClickDoesNothing) {
    UIButton& b = Button(R"(, "playSound": false, "playAnimation": false)");
    b.Click();
    h->Step(5);
    EXPECT_EQ(Heard("click"), 0);
    // No tween may even be made, which the scale alone would not show.
    EXPECT_EQ(TweenSystem::Current()->ActiveCount(), 0u);
    EXPECT_EQ(b.GetTransform().LocalScale(), Vec3(1, 1, 1));
}

TEST_F(ButtonClickTest, AConfigOutsideItsRangeIsHeldInIt) {
    // The duration of 5 is held to 1 and the scale of 0 to 0.01, so a press cannot shrink a button
    // to nothing. Each correction gives one warning.
    content.Write("wild.json", R"({ "type": "ButtonClickConfig", "Duration": 5, "Scale": 0 })");
    auto config = h->GetEngine().GetResources().Load<ButtonClickConfig>("wild.json");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->Duration, 1);
    EXPECT_EQ(config->Scale, 0.01f);
    EXPECT_EQ(h->Log().Count(LogLevel::Warning), 2);
}

TEST_F(ButtonClickTest, WithoutAConfigAnAnimatedClickIsLogged) {
    auto& click =
        h->Spawn(R"({ "name": "B", "components": [ { "type": "UIRect" }, { "type": "ButtonClick" } ] })")
            ->AddComponent<ButtonClick>();
    // With the sound off and the rect set by hand, the config is the one thing the animated click
    // lacks, so the message can only be about that.
    click.playSound = false;
    click.rt = click.GetComponent<UIRect>();
    click.OnClick();
    EXPECT_TRUE(h->Log().ContainsSubstring("has no config"));
}

// ---- PopupCollectItem, PopupLevelTitle -------------------------------------------------------

class CollectItemTest : public UiTest {
  protected:
    // Opens the popup with a blank picture of the given size, turned by 30 degrees. The result is
    // null when the popup did not open or is of another type. The parameter is `h_` so that it
    // does not hide the harness `h`.
    PopupCollectItem* Open(int w, int h_) {
        ui->OpenPopup(PopupId::CollectItem, ItemConfig{Sprite::Make(w, h_), Quat::Euler(0, 0, 30)});
        return dynamic_cast<PopupCollectItem*>(ui->Popup(PopupId::CollectItem));
    }
    Vec2 ItemSize() { return h->Find("Canvas/Popups/Collect/Item")->GetComponent<UIRect>()->Size(); }
};

TEST_F(CollectItemTest, ThePicturesLongerSideIsHeldInTheBand) {
    struct Case {
        int w, h;
        Vec2 size;
    };
    // The picture is scaled as a whole by its longer side. 600x200 has 600 brought down to 300, a
    // factor of 0.5, which gives 300x100. 40x80 has 80 brought up to 100, a factor of 1.25, which
    // gives 50x100. 200x150 already fits and is kept. The shorter side may end below 100.
    const Case cases[] = {{600, 200, {300, 100}},
                          {40, 80, {50, 100}},
                          {200, 150, {200, 150}},
                          {50, 50, {100, 100}},
                          {100, 400, {75, 300}}};
    for (const auto& c : cases) {
        PopupCollectItem* p = Open(c.w, c.h);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(ItemSize(), c.size) << c.w << "x" << c.h;
        // Closes the popup before the next case, so each picture is set by an opening of its own.
        p->OnClickOk();
    }
    auto* item = h->Find("Canvas/Popups/Collect/Item");
    EXPECT_NEAR(item->GetTransform().Rotation().EulerAngles().z, 30, 1e-3);
}

TEST_F(CollectItemTest, OkBeforeTheAutomaticCloseCollectsOnceAndTheCountComesBack) {
    int collected = 0;
    PopupCollectItem* p = Open(100, 100);
    p->Collected.AddListener([&] { ++collected; });
    h->StepSeconds(0.4);
    p->OnClickOk();
    EXPECT_EQ(collected, 1);
    EXPECT_FALSE(p->IsOpen());
    EXPECT_EQ(ui->PopupOpenCount(), 0);
    // 0.4 + 0.6 + 0.1 is 1.1 s, past the automatic close due at 1 s. That close must neither
    // collect a second time nor take the count below 0.
    h->StepSeconds(0.6 + 0.1);
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(ui->PopupOpenCount(), 0);
}

TEST_F(CollectItemTest, WithoutOkItCollectsAndClosesAfterOneSecond) {
    int collected = 0;
    PopupCollectItem* p = Open(100, 100);
    p->Collected.AddListener([&] { ++collected; });
    // The time starts at the opening, since no frame has run between it and this call.
    double t = TimeUntil([&] { return !p->IsOpen(); });
    EXPECT_NEAR(t, 1.0, kFrame + 1e-6);
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(ui->PopupOpenCount(), 0);
}

TEST_F(CollectItemTest, AHandlerLastsOneOpeningAndAnOldCloseLeavesTheNextOneAlone) {
    std::vector<std::string> calls;
    PopupCollectItem* p = Open(100, 100);
    p->Collected.AddListener([&] { calls.push_back("first"); });
    h->StepSeconds(0.5);
    p->OnClickOk();
    h->Step();
    // Opened about 0.52 s after the first opening, so its own close is due at about 1.52 s. The
    // handler must be added again, because the first one went with its opening.
    Open(100, 100)->Collected.AddListener([&] { calls.push_back("second"); });
    // The first opening's close is due now; it must not end the second opening.
    h->StepSeconds(0.6);
    EXPECT_TRUE(p->IsOpen());
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    // Now about 1.62 s after the first opening, past the second one's close. Only its own handler
    // may have been called for it.
    h->StepSeconds(0.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(ui->PopupOpenCount(), 0);
}

TEST_F(CollectItemTest, OpenedAgainWhileOpenTheEarlierOpeningIsCollectedAndEveryOpeningClosed) {
    std::vector<std::string> calls;
    PopupCollectItem* p = Open(100, 100);
    p->Collected.AddListener([&] { calls.push_back("first"); });
    h->StepSeconds(0.5);
    // The same popup object is opened a second time without a close between. The earlier opening
    // is settled inside this call: its handler runs and its count is given back, which leaves 1
    // and not 2.
    Open(200, 150)->Collected.AddListener([&] { calls.push_back("second"); });
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_EQ(ui->PopupOpenCount(), 1);
    EXPECT_EQ(ItemSize(), Vec2(200, 150));
    // `p` is still the popup in use, as it is reused, so this waits for the second opening to end.
    double t = TimeUntil([&] { return !p->IsOpen(); });
    EXPECT_NEAR(t, 1.0, kFrame + 1e-6);  // the second opening's own second
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(ui->PopupOpenCount(), 0);
    EXPECT_FALSE(ui->HasOpenPopup());
}

TEST_F(CollectItemTest, AHiddenParentLeavesTheOpeningAndItsAutomaticCloseRunning) {
    int collected = 0;
    PopupCollectItem* p = Open(100, 100);
    p->Collected.AddListener([&] { ++collected; });
    h->StepSeconds(0.3);
    SceneObject& parent = *h->Find("Canvas/Popups");
    // Hiding the parent makes the popup inactive in the hierarchy, but it was not closed, so it
    // still counts as open.
    parent.SetActive(false);
    EXPECT_TRUE(p->IsOpen());
    // 0.3 + 0.8 is 1.1 s, so the close due at 1 s has to run while the popup is hidden.
    h->StepSeconds(0.8);
    EXPECT_EQ(collected, 1);
    EXPECT_FALSE(p->IsOpen());
    EXPECT_EQ(ui->PopupOpenCount(), 0);
    parent.SetActive(true);
    // Longer than one automatic close, to show that making the parent visible does not open the
    // popup again or start another countdown.
    h->StepSeconds(1.1);
    EXPECT_FALSE(p->IsOpen());
    EXPECT_EQ(collected, 1);
    // The next opening starts afresh, without the old subscriber.
    Open(100, 100);
    h->StepSeconds(1.1);
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(ui->PopupOpenCount(), 0);
}

TEST_F(CollectItemTest, ASubscriberThatClosesThePopupLetsTheOthersRunAndItClosesOnce) {
    // The popup can end through OK or by its timer. Both run the subscribers, so both must cope
    // with one that closes the popup in the middle of the list.
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "automatic close");
        std::vector<std::string> calls;
        PopupCollectItem* p = Open(100, 100);
        // The handler owns `name` and reads it after Close. A handler lasts one opening only, so
        // this checks that a close made from within does not destroy the handler while it is still
        // running.
        p->Collected.AddListener([&, p, name = std::string("the subscriber that closes the popup")] {
            p->Close();
            calls.push_back(name);
        });
        p->Collected.AddListener([&] { calls.push_back("next"); });
        if (ok) p->OnClickOk();
        // Past the 1 s of the automatic close in either case; after OK it shows that the timer
        // adds nothing.
        h->StepSeconds(1.1);
        EXPECT_EQ(calls, (std::vector<std::string>{"the subscriber that closes the popup", "next"}));
        EXPECT_FALSE(p->IsOpen());
        EXPECT_EQ(ui->PopupOpenCount(), 0);
    }
}

TEST_F(CollectItemTest, WithoutAConfigItWaitsForOk) {
    // Without an ItemConfig the error is logged, but the popup still opens and counts as open. No
    // automatic close is set up, so it has to be ended with OK.
    ui->OpenPopup(PopupId::CollectItem);
    EXPECT_TRUE(h->Log().Contains(LogLevel::Error, "Config is null"));
    // Twice the time after which a popup with a config would have closed by itself.
    h->StepSeconds(2);
    EXPECT_TRUE(ui->IsPopupOpen(PopupId::CollectItem));
    dynamic_cast<PopupCollectItem*>(ui->Popup(PopupId::CollectItem))->OnClickOk();
    EXPECT_EQ(ui->PopupOpenCount(), 0);
}

TEST_F(UiTest, TheLevelTitleShrinksAndFadesThenClosesOnce) {
    ui->OpenPopup(PopupId::LevelTitle);
    PopupBase* p = ui->Popup(PopupId::LevelTitle);
    ASSERT_NE(p, nullptr);
    auto* card = &h->Find("Canvas/Popups/Title/Card")->GetTransform();
    auto* background = p->GetComponent<UIImage>();
    // Close only starts the closing animation here. The popup counts as open until that has
    // finished, so code that closes it must not expect it to be gone on return.
    p->Close();
    EXPECT_TRUE(p->IsOpen());
    h->StepSeconds(0.25);
    EXPECT_GT(card->LocalScale().x, 0);
    EXPECT_LT(card->LocalScale().x, 1);
    EXPECT_TRUE(p->IsOpen());
    double t = TimeUntil([&] { return !p->IsOpen(); });
    // The 0.25 s already stepped belong to the same animation, which takes 0.5 s in all.
    EXPECT_NEAR(0.25 + t, 0.5, kFrame + 1e-6);
    EXPECT_EQ(background->color.a, 0);
    EXPECT_EQ(card->LocalScale().x, 0);
    EXPECT_EQ(ui->PopupOpenCount(), 0);
    // Another second of frames in which a second close would show as a count below 0.
    h->StepSeconds(1);
    EXPECT_EQ(ui->PopupOpenCount(), 0);
    // Reopening does not undo the shrink or the fade.
    ui->OpenPopup(PopupId::LevelTitle);
    EXPECT_EQ(card->LocalScale().x, 0);
}

// The title card shows its text for `delay` seconds over the level without counting as an open
// popup (the level takes taps meanwhile), then closes by itself, once, leaving the count alone.
TEST_F(UiTest, TheLevelTitleShowsItsTextThenClosesByItselfWithoutHoldingTheLevel) {
    ui->OpenPopup(PopupId::LevelTitle, std::string("Chapter 1, Level 11\nUnder the Sofa"));
    ASSERT_TRUE(ui->IsPopupOpen(PopupId::LevelTitle));
    auto* title = dynamic_cast<PopupLevelTitle*>(ui->Popup(PopupId::LevelTitle));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->titleText->text, "Chapter 1, Level 11\nUnder the Sofa");
    EXPECT_FALSE(ui->HasOpenPopup());
    // A second popup that does count, so that a title that wrongly lowered the count on closing
    // would be caught: the 1 would become 0.
    ui->OpenPopup(PopupId::Win);
    EXPECT_EQ(ui->PopupOpenCount(), 1);
    // Stops 0.1 s before the title's own close is due, to get in ahead of it.
    h->StepSeconds(title->delay - 0.1);
    EXPECT_TRUE(title->IsOpen());
    title->Close();  // a close of the player's own before the scheduled one: that one does nothing
    // Runs past the moment of the scheduled close, which now finds the title already closing. The
    // count of 1 that remains is the Win popup's.
    h->StepSeconds(title->delay);
    EXPECT_FALSE(title->IsOpen());
    EXPECT_EQ(ui->PopupOpenCount(), 1);
}

}  // namespace
