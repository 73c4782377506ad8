// Scene switching in the three modes: when the overlay closes, when the switch step runs (tweens
// stopped where they are, record saved, delayed actions dropped), when the new scene comes, and
// the overlay's open and close on their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"
#include "engine/tween/tween.h"
#include "game/common/utils/schedule_utils.h"
#include "game/core/data/data_manager.h"
#include "game/core/data/game_data.h"
#include "game/core/scene/load_scene_manager.h"
#include "game/core/scene/scene_transition.h"

using namespace engine;
using namespace game;
namespace et = engine::testing;

namespace {

// The close clip lasts 0.5 s and the timing checks below rest on that. The open clip is there
// twice, with 9 s and then 0.25 s, to show that the last clip of a name gives the length; "other"
// must not be taken for either.
constexpr const char* kController = R"({ "type": "AnimatorController",
  "states": [ { "name": "Close", "clip": "scene_transition_close" }, { "name": "Open", "clip": "scene_transition_open" } ],
  "clips": [ { "name": "scene_transition_close", "length": 0.5,
               "tracks": [ { "path": "", "property": "scale.x", "curve": [[0, 0], [0.5, 1]] } ] },
             { "name": "other", "length": 3 },
             { "name": "scene_transition_open", "length": 9 },
             { "name": "scene_transition_open", "length": 0.25 } ] })";

// The overlay starts inactive, as it is before any switch. Start puts the controller's file name
// where the word CONTROLLER stands.
constexpr const char* kCore = R"({ "name": "Core",
  "components": [ { "type": "DataManager" }, { "type": "LoadSceneManager", "transition": "Transition" } ],
  "children": [ { "name": "Transition", "active": false,
                  "components": [ { "type": "Animator", "controller": "CONTROLLER" },
                                  { "type": "SceneTransition", "animator": "Transition" } ] } ] })";

// What the old scene saw as it went away.
struct AtUnload {
    // Turns true when the probe is destroyed, which is how the tests know the frame in which the
    // old scene went.
    bool seen = false;
    bool recordSaved = false;
    bool tweenRunning = false;
    // Engine clock at that moment; the tests subtract the start of the close from it.
    double time = 0;
};

// Sits in the current scene and is not kept across loads, so its destruction marks the end of that
// scene and can look at the state the switch step left behind.
class UnloadProbe : public Component {
  public:
    // Not owned; Probe points it at the fixture's `unload`. While it is null the destruction
    // records nothing.
    AtUnload* out = nullptr;
    Tween tween;
    void OnDestroy() override {
        // Only the first destruction counts, so a later one cannot overwrite what was seen.
        if (!out || out->seen) return;
        out->seen = true;
        // This asks only whether the key exists. Once a switch has saved the record it stays in
        // the store, so the answer tells something just for the first switch of a test.
        out->recordSaved = Engine::Current().Prefs().Get("GameData").has_value();
        out->tweenRunning = tween.IsActive();
        out->time = Engine::Current().GetClock().Now();
    }
};

// Start must come first in each test: it loads the scene and fills `manager`, `overlay` and
// `probe`, which are null until then.
class SceneLoadingTest : public ::testing::Test {
  protected:
    explicit SceneLoadingTest(const char* controller = kController) {
        // Load, Home and Game have a scene id; Odd has none, for the test of a scene the manager
        // cannot name.
        for (const char* name : {"Load", "Home", "Game", "Odd"})
            content.Write(std::string("scenes/") + name + ".json",
                          R"({ "objects": [ { "name": "stage" } ] })");
        content.Write("transition.json", controller);
        // The record is a global that outlives a test, so it is cleared here and again in the
        // destructor to keep one test's values from the next.
        GameData::SetInstance(nullptr);
        h = std::make_unique<et::Harness>(et::HarnessOptions{.contentDirs = {content.Path()}});
    }
    ~SceneLoadingTest() override { GameData::SetInstance(nullptr); }

    // The core of a run in the given first scene.
    void Start(const char* scene) {
        // The scene is loaded before the core exists, so the manager gets no notification of it
        // and its current scene is still None after Start.
        ASSERT_TRUE(h->LoadScene(scene));
        std::string core = kCore;
        core.replace(core.find("CONTROLLER"), 10, "transition.json");
        SceneObject* root = h->Spawn(core);
        ASSERT_NE(root, nullptr);
        // Without this the first switch would destroy the manager and the overlay along with the
        // old scene.
        KeepAcrossSceneLoads(root);
        manager = root->GetComponent<LoadSceneManager>();
        overlay = &root->GetTransform().Find("Transition")->Owner();
        root->GetComponent<DataManager>()->LoadData();
        // Set once LoadData has provided the record. Finding this 3 in the saved text later shows
        // that the record in memory was saved, not a fresh one.
        GameData::Instance()->FailCount = 3;
        Probe();
    }
    // Watches the current scene go.
    void Probe() {
        // Cleared before the new probe is made, so that `seen` speaks of the scene that is current
        // now. Tests with several switches call this before each round.
        unload = {};
        probe = &SceneObject::Create("probe")->AddComponent<UnloadProbe>();
        probe->out = &unload;
    }
    std::string Scene() const { return h->GetEngine().Scenes().ActiveSceneName(); }
    bool Saved() { return h->GetEngine().Prefs().Get("GameData").has_value(); }
    double Now() { return h->GetEngine().GetClock().Now(); }
    // Steps until the condition holds (at most `limit` frames); the number of frames taken.
    template <class F>
    int StepUntil(F done, int limit = 600) {
        // The condition is checked before the first step, so the result can be 0. Reaching the
        // limit is not a failure here: the caller has to check the condition itself where it
        // matters.
        int n = 0;
        while (!done() && n < limit) {
            h->Step();
            ++n;
        }
        return n;
    }

    et::TempDir content;
    std::unique_ptr<et::Harness> h;
    LoadSceneManager* manager = nullptr;
    SceneObject* overlay = nullptr;
    UnloadProbe* probe = nullptr;
    AtUnload unload;
};

TEST_F(SceneLoadingTest, AfterClosesThenSwitchesThenLoads) {
    Start("Home");
    EXPECT_EQ(manager->CurrentScene(), SceneId::None);  // no notification yet
    int delayedRuns = 0, completions = 0, tweenEnds = 0;
    std::vector<float> progress;
    // Due at 1 s, while the switch comes at about 0.5 s, so it is still pending when the switch
    // step drops it.
    ScheduleUtils::DelayTask(1, [&] { ++delayedRuns; });
    // A tween of a long-lived object, half-way when the switch comes.
    SceneObject* mover = SceneObject::Create("mover");
    // Kept across the load so that its position can still be read in the new scene.
    KeepAcrossSceneLoads(mover);
    // Handed to the probe, which reads at the unload whether it still runs. It covers 10 units in
    // 1 s, so a stop after the 0.5 s close leaves x near 5; the bounds of 4 and 6 below allow for
    // a few frames.
    probe->tween =
        TweenLocalPosition(mover->GetTransform(), {10, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] {
            ++tweenEnds;
        });

    double start = Now();
    manager->LoadScene(
        SceneId::Game, LoadSceneManager::Mode::After, [&](float p) { progress.push_back(p); },
        [&] { ++completions; });
    EXPECT_TRUE(manager->IsLoading());
    EXPECT_TRUE(overlay->ActiveSelf());
    EXPECT_FALSE(overlay->GetComponent<SceneTransition>()->IsCloseComplete());

    // Just short of the 0.5 s close: nothing may have been saved or switched yet.
    h->StepSeconds(0.45);
    EXPECT_FALSE(Saved());
    EXPECT_EQ(Scene(), "Home");
    StepUntil([&] { return unload.seen; });
    // The old scene went after the close, with the record saved and the tween already stopped.
    EXPECT_GE(unload.time - start, 0.5 - 1e-6);
    // At most two frames may pass between the end of the close and the unload.
    EXPECT_LT(unload.time - start, 0.5 + 2.0 / 60);
    EXPECT_TRUE(unload.recordSaved);
    EXPECT_FALSE(unload.tweenRunning);
    EXPECT_NE(h->GetEngine().Prefs().Get("GameData")->find("\"FailCount\":3"), std::string::npos);
    float stoppedAt = mover->GetTransform().LocalPosition().x;
    EXPECT_GT(stoppedAt, 4.0f);
    EXPECT_LT(stoppedAt, 6.0f);

    // Goes well past 1 s, when both the delayed action and the tween would have ended, so the zero
    // counts below mean dropped and not merely pending.
    h->StepSeconds(2);
    EXPECT_EQ(Scene(), "Game");
    EXPECT_EQ(manager->CurrentScene(), SceneId::Game);
    EXPECT_FALSE(manager->IsLoading());
    EXPECT_EQ(completions, 1);
    // In this mode the progress is reported a single time, as 0; Before reports it each frame.
    EXPECT_EQ(progress, std::vector<float>{0.0f});
    EXPECT_EQ(delayedRuns, 0);
    EXPECT_EQ(tweenEnds, 0);
    // The tween was stopped where it was: it neither jumped to 10 nor ran its completion.
    EXPECT_EQ(mover->GetTransform().LocalPosition().x, stoppedAt);
    EXPECT_TRUE(overlay->ActiveSelf());  // until the new scene opens it
}

TEST_F(SceneLoadingTest, BeforeLoadsToNinetyThenClosesThenActivates) {
    Start("Load");
    std::vector<float> progress;
    int completions = 0;
    manager->LoadScene(
        SceneId::Home, LoadSceneManager::Mode::Before, [&](float p) { progress.push_back(p); },
        [&] { ++completions; });
    EXPECT_FALSE(overlay->ActiveSelf());  // the close waits for the load
    h->Step();                            // the load reaches 0.9 at the end of this frame
    EXPECT_FALSE(overlay->ActiveSelf());
    h->Step();
    EXPECT_TRUE(overlay->ActiveSelf());
    // The close begins only once the load has reached 0.9, so its 0.5 s are measured from here and
    // not from the call to LoadScene.
    double closeStart = Now();
    h->StepSeconds(0.45);
    EXPECT_FALSE(Saved());
    EXPECT_EQ(Scene(), "Load");
    StepUntil([&] { return unload.seen; });
    EXPECT_GE(unload.time - closeStart, 0.5 - 1e-6);
    EXPECT_TRUE(unload.recordSaved);
    h->Step(2);
    EXPECT_EQ(Scene(), "Home");
    EXPECT_EQ(manager->CurrentScene(), SceneId::Home);
    EXPECT_FALSE(manager->IsLoading());
    EXPECT_EQ(completions, 1);
    // Reported each frame until done: 0 until the load has reached 0.9, then 0.9 while held back.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.front(), 0.0f);
    // The callback is not given a final 1: the last report is the 0.9 at which the load is held
    // back while the overlay closes.
    EXPECT_EQ(progress.back(), 0.9f);
    EXPECT_TRUE(
        std::all_of(progress.begin(), progress.end(), [](float p) { return p == 0.0f || p == 0.9f; }));
}

TEST_F(SceneLoadingTest, WithClosesAtOnceAndSwitchesWhenTheCloseHasEnded) {
    Start("Home");
    // Here the close begins with the call itself, so the time is measured from the call.
    double start = Now();
    manager->LoadScene(SceneId::Game, LoadSceneManager::Mode::With);
    EXPECT_TRUE(overlay->ActiveSelf());
    StepUntil([&] { return unload.seen; });
    EXPECT_GE(unload.time - start, 0.5 - 1e-6);
    EXPECT_LT(unload.time - start, 0.5 + 3.0 / 60);
    EXPECT_TRUE(unload.recordSaved);
    h->Step(2);
    EXPECT_EQ(manager->CurrentScene(), SceneId::Game);
}

TEST_F(SceneLoadingTest, AModeOutsideTheThreeStartsNothing) {
    Start("Home");
    manager->LoadScene(SceneId::Game, static_cast<LoadSceneManager::Mode>(7));
    // Longer than the close and a load together, so a switch that had begun would show by now.
    h->StepSeconds(1);
    EXPECT_EQ(Scene(), "Home");
    EXPECT_FALSE(overlay->ActiveSelf());
    EXPECT_TRUE(manager->IsLoading());
}

TEST_F(SceneLoadingTest, ASceneWithoutAnIdIsLoggedAndCountsAsNone) {
    Start("Home");
    // Loaded past the manager, which follows the change of scene all the same. Game comes first so
    // that the None after Odd is a change and not the value it started with.
    ASSERT_TRUE(h->LoadScene("Game"));
    EXPECT_EQ(manager->CurrentScene(), SceneId::Game);
    ASSERT_TRUE(h->LoadScene("Odd"));
    EXPECT_EQ(manager->CurrentScene(), SceneId::None);
    EXPECT_TRUE(h->Log().Contains(LogLevel::Error, "There is no id corresponding to this scene: Odd"));
    EXPECT_EQ(Scene(), "Odd");
}

TEST_F(SceneLoadingTest, OpenRunsItsActionAfterTheClipAndThenHides) {
    Start("Home");
    auto* transition = overlay->GetComponent<SceneTransition>();
    transition->Close(nullptr);
    // 0.3 s and then 0.55 s fall on either side of the end of the 0.5 s clip.
    h->StepSeconds(0.3);
    EXPECT_FALSE(transition->IsCloseComplete());
    h->StepSeconds(0.25);
    EXPECT_TRUE(transition->IsCloseComplete());
    EXPECT_TRUE(overlay->ActiveSelf());

    bool activeAtAction = false;
    // The -1 makes the check below fail if the action never runs.
    double opened = Now(), actionAt = -1;
    manager->OpenAnimation([&] {
        activeAtAction = overlay->ActiveSelf();
        actionAt = Now();
    });
    StepUntil([&] { return !overlay->ActiveSelf(); });
    // The last clip of the name counts: 0.25 s.
    EXPECT_NEAR(actionAt - opened, 0.25, 1.0 / 60 + 1e-6);
    // The action runs while the overlay is still active; the hiding comes after it.
    EXPECT_TRUE(activeAtAction);
}

TEST_F(SceneLoadingTest, OpeningAHiddenOverlayIsOverAtOnce) {
    Start("Home");
    ASSERT_FALSE(overlay->ActiveSelf());  // never closed, as in a run that starts in any scene
    bool done = false;
    manager->OpenAnimation([&] { done = true; });
    // No frame is stepped: with nothing to uncover, the action runs inside the call.
    EXPECT_TRUE(done);
    EXPECT_FALSE(overlay->ActiveSelf());
    EXPECT_EQ(h->Log().Count(LogLevel::Error), 0);
}

TEST_F(SceneLoadingTest, ACloseAskedForWhileTheOverlayOpensPlaysWholeAndTheSwitchHappens) {
    Start("Home");
    auto* transition = overlay->GetComponent<SceneTransition>();
    for (auto mode : {LoadSceneManager::Mode::After, LoadSceneManager::Mode::With}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Probe();
        overlay->SetActive(true);  // covered, as a switch leaves it, and the new scene uncovers it
        bool opened = false;
        transition->Open([&] { opened = true; });
        // The open clip lasts 0.25 s, so the close is asked for in the middle of it.
        h->StepSeconds(0.1);
        double start = Now();
        manager->LoadScene(SceneId::Game, mode);
        StepUntil([&] { return unload.seen; });
        // StepUntil gives up silently at its limit, and without an unload the time compared next
        // would be 0.
        ASSERT_TRUE(unload.seen);
        EXPECT_GE(unload.time - start, 0.5 - 1e-6);  // the whole close clip
        h->Step(2);
        EXPECT_EQ(Scene(), "Game");
        EXPECT_FALSE(manager->IsLoading());
        EXPECT_TRUE(transition->IsCloseComplete());
        EXPECT_TRUE(overlay->ActiveSelf());
        EXPECT_FALSE(opened);  // replaced by the close before it uncovered anything
        // Hides the overlay again, since nothing opened it after the switch and the next round
        // sets up its own open.
        overlay->SetActive(false);
    }
}

TEST_F(SceneLoadingTest, ASceneThatDoesNotLoadIsLoggedTheScreenUncoveredAndTheNextSwitchWorks) {
    Start("Home");
    // Two ways to fail: the file of Game is no valid JSON and the file of Load is gone. Home stays
    // intact, as the tests below return to it.
    content.Write("scenes/Game.json", "{ not a scene");
    std::filesystem::remove(content.Path() / "scenes/Load.json");
    for (auto mode : {LoadSceneManager::Mode::After, LoadSceneManager::Mode::Before,
                      LoadSceneManager::Mode::With}) {
        for (SceneId failing : {SceneId::Load, SceneId::Game}) {
            SCOPED_TRACE(EnumName(failing) + " in mode " + std::to_string(static_cast<int>(mode)));
            Probe();
            bool taskRan = false;
            // Due after the 0.5 s close but within the 1.5 s stepped below. Had the switch step
            // run for the failed scene, it would have dropped this action, so its run shows the
            // step was left out.
            ScheduleUtils::DelayTask(1.2f, [&] { taskRan = true; });
            manager->LoadScene(failing, mode);
            h->StepSeconds(1.5);
            EXPECT_EQ(Scene(), "Home");
            EXPECT_FALSE(manager->IsLoading());
            EXPECT_FALSE(overlay->ActiveSelf());
            EXPECT_TRUE(overlay->GetComponent<SceneTransition>()->IsCloseComplete());  // not cut short by the open
            EXPECT_TRUE(h->Log().Contains(
                LogLevel::Error, "The scene " + EnumName(failing) + " could not be loaded; the current scene stays"));
            // Nothing of the old scene was dropped.
            EXPECT_TRUE(taskRan);
            EXPECT_FALSE(unload.seen);
            // A switch from Home to Home: the old scene goes and takes the probe with it, which
            // shows that the failure left the manager able to switch.
            manager->LoadScene(SceneId::Home, LoadSceneManager::Mode::After);
            StepUntil([&] { return !manager->IsLoading(); });
            EXPECT_TRUE(unload.seen);
            EXPECT_EQ(manager->CurrentScene(), SceneId::Home);
            // A switch that worked leaves the overlay closed, so it is opened here to give the
            // next round a hidden one.
            manager->OpenAnimation();
            h->StepSeconds(0.5);
            EXPECT_FALSE(overlay->ActiveSelf());
            // The same message comes again for the same scene in another mode, so each round must
            // start with an empty log to prove its own.
            h->Log().Clear();
        }
    }
}

// The states play a clip "c", but there is none named scene_transition_close or
// scene_transition_open, the names by which the lengths are found.
class SceneLoadingWithoutClipsTest : public SceneLoadingTest {
  protected:
    SceneLoadingWithoutClipsTest()
        : SceneLoadingTest(R"({ "type": "AnimatorController",
            "states": [ { "name": "Close", "clip": "c" }, { "name": "Open", "clip": "c" } ],
            "clips": [ { "name": "c", "length": 4 } ] })") {}
};

TEST_F(SceneLoadingWithoutClipsTest, AMissingClipEndsTheAnimationAFrameLater) {
    Start("Home");
    auto* transition = overlay->GetComponent<SceneTransition>();
    transition->Close(nullptr);
    EXPECT_FALSE(transition->IsCloseComplete());
    // One frame is enough, though the clip the states play lasts 4 s: a missing name counts as no
    // length, and the length of "c" is not used in its place.
    h->Step();
    EXPECT_TRUE(transition->IsCloseComplete());
    transition->Open(nullptr);
    h->Step();
    EXPECT_FALSE(overlay->ActiveSelf());
}

}  // namespace
