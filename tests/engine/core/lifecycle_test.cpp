// Life cycle of components and objects: the order of notifications, activation through the
// hierarchy, destruction, survival across scene loads, and guarded calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/testing.h"

using namespace engine;
namespace et = engine::testing;

namespace {

// Where Record writes. It points at the running fixture's events between SetUp and TearDown and is
// null otherwise.
std::vector<std::string>* g_events = nullptr;

// The null check matters after TearDown: the harness is destroyed later than that, and
// notifications from components still alive then are dropped.
void Record(const std::string& e) {
    if (g_events) g_events->push_back(e);
}

// Logs each notification as tag plus a suffix. The tag is read at the moment of the call, and
// adding the component to an active object runs create and enable at once, still as "r". To have
// those two carry another tag, add the component while the object is inactive.
class Recorder : public Component {
public:
    std::string tag = "r";
    void OnCreate() override { Record(tag + ".create"); }
    void OnEnable() override { Record(tag + ".enable"); }
    void OnStart() override { Record(tag + ".start"); }
    void OnUpdate() override { Record(tag + ".update"); }
    void OnLateUpdate() override { Record(tag + ".late"); }
    void OnDisable() override { Record(tag + ".disable"); }
    void OnDestroy() override { Record(tag + ".destroy"); }
    void OnAppPause(bool p) override { Record(tag + (p ? ".pause" : ".resume")); }
    void OnAppQuit() override { Record(tag + ".quit"); }
};

// Starts a routine and creates a second component during its update, to pin down frame order.
class FrameProbe : public Component {
public:
    void OnStart() override { StartRoutine(Loop()); }
    // Spawns its extra object on the first update only; without the flag every frame would add
    // another and the expected lists would grow.
    void OnUpdate() override {
        Record("probe.update");
        if (!spawned) {
            spawned = true;
            SceneObject* o = SceneObject::Create("late");
            // Kept inactive while the component is added, so that the tag is set before OnCreate
            // records it. SetActive(true) then fires create and enable straight away, inside this
            // update.
            o->SetActive(false);
            o->AddComponent<Recorder>().tag = "late-comer";
            o->SetActive(true);
        }
    }
    void OnLateUpdate() override { Record("probe.late"); }
    // Endless on purpose: it records once when started and once for every later frame in which it
    // is resumed.
    Routine Loop() {
        for (;;) {
            Record("probe.routine");
            co_await NextFrame();
        }
    }
    bool spawned = false;
};

// Fails on every update, to show that the frame and the other components carry on.
class Thrower : public Component {
public:
    void OnUpdate() override { throw std::runtime_error("boom"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    // Returns what was recorded and clears the list, so each expectation sees only the events
    // since the previous call. Tests also call it just to discard setup noise.
    std::vector<std::string> Take() {
        auto out = events;
        events.clear();
        return out;
    }
    // Declared before h, so the list outlives the harness whose components write to it.
    std::vector<std::string> events;
    et::Harness h;
};

using Events = std::vector<std::string>;

TEST_F(LifecycleTest, NotificationsComeInTheDocumentedOrder) {
    SceneObject* o = SceneObject::Create("a");
    o->AddComponent<Recorder>();
    // Create and enable have already run when AddComponent returns, without a frame. Start waits
    // for the next step and comes just before the first update.
    EXPECT_EQ(Take(), (Events{"r.create", "r.enable"}));
    h.Step();
    EXPECT_EQ(Take(), (Events{"r.start", "r.update", "r.late"}));
    h.Step();
    EXPECT_EQ(Take(), (Events{"r.update", "r.late"}));
    o->SetActive(false);
    EXPECT_EQ(Take(), (Events{"r.disable"}));
    h.Step();
    EXPECT_TRUE(Take().empty());
    o->SetActive(true);
    EXPECT_EQ(Take(), (Events{"r.enable"}));  // created and started only once
    DestroyImmediate(o);
    EXPECT_EQ(Take(), (Events{"r.disable", "r.destroy"}));
}

TEST_F(LifecycleTest, InactiveObjectsWaitForTheirFirstActivationThroughTheHierarchy) {
    SceneObject* parent = SceneObject::Create("parent");
    parent->SetActive(false);
    // The second argument is the parent transform, so the child is inactive in the hierarchy from
    // birth although its own flag is on.
    SceneObject* child = SceneObject::Create("child", &parent->GetTransform());
    child->AddComponent<Recorder>().tag = "child";
    EXPECT_FALSE(child->ActiveInHierarchy());
    h.Step();
    EXPECT_TRUE(Take().empty());

    parent->SetActive(true);
    EXPECT_TRUE(child->ActiveInHierarchy());
    EXPECT_EQ(Take(), (Events{"child.create", "child.enable"}));

    // Switching the child off gives the single disable event. Toggling the parent afterwards adds
    // nothing, because a child is active only when its own flag and its parents' are all on.
    child->SetActive(false);
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Events{"child.disable"}));  // its own flag keeps it off
    EXPECT_FALSE(child->ActiveInHierarchy());
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotEnabledOrUpdated) {
    SceneObject* o = SceneObject::Create("a");
    Recorder& r = o->AddComponent<Recorder>();
    Take();
    r.SetEnabled(false);
    EXPECT_EQ(Take(), (Events{"r.disable"}));
    h.Step(2);
    EXPECT_TRUE(Take().empty());  // not started while disabled
    // The first enabled frame also brings the start that the two disabled frames held back.
    r.SetEnabled(true);
    h.Step();
    EXPECT_EQ(Take(), (Events{"r.enable", "r.start", "r.update", "r.late"}));
}

TEST_F(LifecycleTest, FrameRunsUpdatesThenRoutinesThenLateUpdatesAndNewcomersStartNextFrame) {
    SceneObject* o = SceneObject::Create("a");
    o->AddComponent<FrameProbe>();
    h.Step();
    // The routine starts inside OnStart and runs up to its first wait there; that wait lasts
    // until the next frame even though this frame's routine pass comes after.
    EXPECT_EQ(Take(), (Events{"probe.routine", "probe.update", "late-comer.create", "late-comer.enable",
                              "probe.late"}));
    // In the second frame the newcomer's start precedes every update. The passes then run whole,
    // one after another: both updates, the routine, both late updates.
    h.Step();
    EXPECT_EQ(Take(), (Events{"late-comer.start", "probe.update", "late-comer.update", "probe.routine",
                              "probe.late", "late-comer.late"}));
}

TEST_F(LifecycleTest, DeferredDestructionKeepsTheObjectUntilTheEndOfTheFrame) {
    SceneObject* o = SceneObject::Create("a");
    SceneObject* child = SceneObject::Create("b", &o->GetTransform());
    Recorder& r = child->AddComponent<Recorder>();
    Ref<SceneObject> ref(o);
    Ref<Recorder> childRef(&r);
    Take();
    // Only marks the object. It has not started yet, but the coming frame still gives it start,
    // update and late update before disable and destroy.
    Destroy(o);
    EXPECT_TRUE(ref);  // still there until the frame ends
    h.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    // Distinguishes a reference whose target was destroyed from one that was merely never set.
    EXPECT_TRUE(childRef.IsDestroyed());
    EXPECT_EQ(Take(), (Events{"r.start", "r.update", "r.late", "r.disable", "r.destroy"}));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    SceneObject* o = SceneObject::Create("a");
    Recorder& r = o->AddComponent<Recorder>();
    Ref<Recorder> ref(&r);
    DestroyImmediate(&r);
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(o->Components().size(), 1u);  // the transform stays
    // The transform cannot be destroyed on its own.
    DestroyImmediate(&o->GetTransform());
    EXPECT_TRUE(h.Log().ContainsSubstring("A transform cannot be destroyed"));
}

TEST_F(LifecycleTest, NeverActiveObjectGetsNoDestroyNotification) {
    SceneObject* o = SceneObject::Create("a");
    o->SetActive(false);
    o->AddComponent<Recorder>();
    // OnCreate never ran, so there is nothing to undo: neither disable nor destroy is sent.
    DestroyImmediate(o);
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, ObjectsKeptAcrossSceneLoadsSurviveAndOthersGo) {
    et::TempDir content;
    content.Write("scenes/One.json", R"({"objects": [{"name": "in-one"}]})");
    content.Write("scenes/Two.json", R"({"objects": [{"name": "in-two"}]})");
    // A second harness with its own content folder. Objects created from here on belong to its
    // world, as the check on the persistent scene shows.
    et::Harness hh({.contentDirs = {content.Path()}});
    ASSERT_TRUE(hh.LoadScene("One"));
    SceneObject* keeper = SceneObject::Create("keeper");
    SceneObject* child = SceneObject::Create("child", &keeper->GetTransform());
    KeepAcrossSceneLoads(child);  // keeps its whole root
    // Ref rather than plain pointers, because these are tested after the scene change, when a raw
    // pointer to a destroyed object would dangle.
    Ref<SceneObject> keeperRef(keeper), oneRef(hh.Find("in-one"));
    // Without this, a failed Find would leave oneRef empty and the later EXPECT_FALSE would pass
    // for the wrong reason.
    ASSERT_TRUE(oneRef);
    ASSERT_TRUE(hh.LoadScene("Two"));
    EXPECT_TRUE(keeperRef);
    EXPECT_FALSE(oneRef);
    EXPECT_NE(hh.Find("in-two"), nullptr);
    // Marking the child moved its root too: the keeper now lives in the persistent scene, not in
    // One or Two.
    EXPECT_EQ(keeper->GetScene(), &hh.GetWorld().PersistentScene());
    EXPECT_EQ(hh.GetEngine().Scenes().ActiveSceneName(), "Two");
}

TEST_F(LifecycleTest, FindFirstActiveSkipsInactiveObjects) {
    // Created before the active one, so a search that ignored activation could meet it first.
    SceneObject* off = SceneObject::Create("off");
    off->AddComponent<Recorder>().tag = "off";
    off->SetActive(false);
    SceneObject* on = SceneObject::Create("on");
    Recorder& active = on->AddComponent<Recorder>();
    EXPECT_EQ(h.GetWorld().FindFirstActive<Recorder>(), &active);
    on->SetActive(false);
    EXPECT_EQ(h.GetWorld().FindFirstActive<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, AnExceptionInGameCodeBecomesAnErrorLineAndTheFrameGoesOn) {
    SceneObject* o = SceneObject::Create("a");
    o->AddComponent<Thrower>();
    o->AddComponent<Recorder>();
    h.Step(2);
    // Two frames, two errors: a component that threw is still updated in the next frame.
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 2);
    EXPECT_TRUE(h.Log().ContainsSubstring("OnUpdate on 'a': boom"));
    int updates = 0;
    // Each comparison adds 0 or 1. The total of 2 shows that the recorder on the same object
    // missed no update.
    for (auto& e : events) updates += e == "r.update";
    EXPECT_EQ(updates, 2);
}

TEST_F(LifecycleTest, AppNotificationsReachActiveComponentsAndQuitDestroysEverything) {
    SceneObject* o = SceneObject::Create("a");
    o->AddComponent<Recorder>();
    SceneObject* off = SceneObject::Create("b");
    // Deactivated before the component is added; the other way round it would have been created
    // and would belong in the list below.
    off->SetActive(false);
    off->AddComponent<Recorder>().tag = "off";  // never created: no notification at all
    Take();
    h.GetEngine().SendAppPause(true);
    h.GetEngine().SendAppPause(false);
    // Quit notifies first and tears down afterwards, so quit comes ahead of disable and destroy.
    h.GetEngine().Quit();
    EXPECT_EQ(Take(), (Events{"r.pause", "r.resume", "r.quit", "r.disable", "r.destroy"}));
}

TEST_F(LifecycleTest, SiblingOrderAndReparentingKeepWorldPlacement) {
    SceneObject* a = SceneObject::Create("a");
    a->GetTransform().SetPosition({10, 0, 0});
    a->GetTransform().SetLocalScale({2, 2, 1});
    SceneObject* b = SceneObject::Create("b");
    b->GetTransform().SetPosition({12, 4, 0});
    b->GetTransform().SetParent(&a->GetTransform());
    EXPECT_TRUE(NearlyEqual(b->GetTransform().Position(), {12, 4, 0}));
    // World placement is kept by recomputing the local one: offset (12-10, 4-0) = (2, 4), divided
    // by the parent's scale of 2, gives (1, 2).
    EXPECT_TRUE(NearlyEqual(b->GetTransform().LocalPosition(), {1, 2, 0}));
    SceneObject* c = SceneObject::Create("c", &a->GetTransform());
    SceneObject* d = SceneObject::Create("d", &a->GetTransform());
    // The children were b, c, d; moving b to the end gives c, d, b, which puts d at index 1.
    b->GetTransform().SetAsLastSibling();
    EXPECT_EQ(a->GetTransform().GetChild(0), &c->GetTransform());
    EXPECT_EQ(a->GetTransform().GetChild(2), &b->GetTransform());
    EXPECT_EQ(d->GetTransform().SiblingIndex(), 1);
    EXPECT_EQ(a->GetTransform().Find("d"), &d->GetTransform());
    // Putting an object under its own child is refused.
    a->GetTransform().SetParent(&c->GetTransform());
    EXPECT_EQ(a->GetTransform().Parent(), nullptr);
}

TEST_F(LifecycleTest, DeactivatingAParentThroughReparentingDisablesTheChild) {
    SceneObject* off = SceneObject::Create("off");
    off->SetActive(false);
    SceneObject* o = SceneObject::Create("o");
    o->AddComponent<Recorder>();
    Take();
    o->GetTransform().SetParent(&off->GetTransform());
    EXPECT_EQ(Take(), (Events{"r.disable"}));
    // A null parent makes the object a root again. Its own flag was never cleared, so it is
    // enabled at once.
    o->GetTransform().SetParent(nullptr);
    EXPECT_EQ(Take(), (Events{"r.enable"}));
}

}  // namespace
