// The run context on its own, without an engine: which runtime is current, services by type, the
// systems' guarded steps, and the order in which a run's objects go.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {
namespace {

struct Counter {
    int value = 0;
};

// An interface that some systems implement, as the renderer's draw layers are.
class Marked {
public:
    virtual ~Marked() = default;
};

// Notes its name before it throws, so a failing system still shows up in the list of steps. The
// list belongs to the test and is held by reference, so it must be there whenever a step runs.
class StepRecorder : public EngineSystem {
public:
    StepRecorder(std::vector<std::string>& steps, std::string name, bool throws)
        : steps_(steps), name_(std::move(name)), throws_(throws) {}
    void BeforeUpdate() override {
        steps_.push_back(name_);
        if (throws_) throw std::runtime_error(name_ + " broke");
    }

private:
    std::vector<std::string>& steps_;
    std::string name_;
    bool throws_;
};

// Marked has no tie to EngineSystem, so this system can also be looked up by an interface that the
// system base knows nothing of.
class MarkedRecorder final : public StepRecorder, public Marked {
public:
    using StepRecorder::StepRecorder;
};

TEST(Runtime, TheInnermostRuntimeIsCurrentAndTheOuterOneComesBack) {
    // The test needs a thread of control with no runtime left over from elsewhere, or the last
    // expectation would mean nothing.
    ASSERT_EQ(Runtime::TryCurrent(), nullptr);
    {
        Runtime outer({}, Clock());
        EXPECT_EQ(&Runtime::Current(), &outer);
        {
            Runtime inner({}, Clock());
            EXPECT_EQ(&Runtime::Current(), &inner);
            EXPECT_EQ(&World::Current(), &inner.GetWorld());
        }
        EXPECT_EQ(&Runtime::Current(), &outer);
        EXPECT_EQ(&World::Current(), &outer.GetWorld());
    }
    EXPECT_EQ(Runtime::TryCurrent(), nullptr);
}

TEST(Runtime, ServicesAreFoundByTheirTypeAndAMissingOneThrows) {
    Runtime run({}, Clock());
    EXPECT_EQ(run.Find<Counter>(), nullptr);
    // Find answers a missing service with null, while Get treats it as a programming error and
    // throws.
    EXPECT_THROW(run.Get<Counter>(), std::logic_error);

    // The addresses are compared, not the values: Provide must hand back the caller's own object
    // and not a copy, so the object has to outlive its use through the runtime.
    Counter first, second;
    run.Provide(first);
    EXPECT_EQ(&run.Get<Counter>(), &first);
    run.Provide(second);  // a later provider replaces the earlier one
    EXPECT_EQ(&run.Get<Counter>(), &second);
    EXPECT_EQ(run.Find<Marked>(), nullptr);  // another type is still missing
}

TEST(Runtime, EachSystemStepIsGuardedAndSystemsRunInTheOrderTheyWereAdded) {
    Runtime run({}, Clock());
    std::vector<std::string> steps;
    run.AddSystem(std::make_unique<StepRecorder>(steps, "first", false));
    // AddSystem gives back a reference to the system it took over, which lets the test compare
    // addresses below. The failing system sits in the middle so that one after it can show that
    // the run goes on.
    auto& marked = run.AddSystem(std::make_unique<MarkedRecorder>(steps, "broken", true));
    run.AddSystem(std::make_unique<StepRecorder>(steps, "last", false));
    LogCapture log;

    // The template argument picks which step to call; the string is the name under which a failure
    // is logged.
    run.RunSystems<&EngineSystem::BeforeUpdate>("BeforeUpdate");

    EXPECT_EQ(steps, (std::vector<std::string>{"first", "broken", "last"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.ContainsSubstring("BeforeUpdate"));
    EXPECT_TRUE(log.ContainsSubstring("broken broke"));
    std::vector<Marked*> found;
    run.CollectSystems(found);
    EXPECT_EQ(found, (std::vector<Marked*>{&marked}));
    EXPECT_EQ(run.FindSystem<MarkedRecorder>(), &marked);
}

// A component that looks for a system while it is destroyed.
struct SeenAtTheEnd {
    bool destroyed = false;
    bool systemThere = false;
};
// Looks through Runtime::Current, so it needs the runtime to be still current, and its systems
// alive, at the time OnDestroy is called.
class LooksForItsSystem : public Component {
public:
    SeenAtTheEnd* seen = nullptr;
    void OnDestroy() override {
        seen->destroyed = true;
        seen->systemThere = Runtime::Current().FindSystem<StepRecorder>() != nullptr;
    }
};

TEST(Runtime, TheWorldShutsDownWhileTheSystemsAreStillThere) {
    // Declared outside the runtime's scope, because the component writes to it during the shutdown
    // and the test reads it afterwards.
    SeenAtTheEnd seen;
    std::vector<std::string> steps;
    {
        Runtime run({}, Clock());
        run.AddSystem(std::make_unique<StepRecorder>(steps, "system", false));
        SceneObject::Create("Watcher")->AddComponent<LooksForItsSystem>().seen = &seen;
    }
    // Checked as well because `systemThere` would also be false if OnDestroy had not been called.
    EXPECT_TRUE(seen.destroyed);
    EXPECT_TRUE(seen.systemThere);
}

}  // namespace
}  // namespace engine
