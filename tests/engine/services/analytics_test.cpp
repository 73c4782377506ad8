// Analytics (the dependency check on the worker thread, events and user properties), remote
// configuration, and the tasks both answer with.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "engine/device/device.h"
#include "services_fixture.h"

namespace services_test {
namespace {

using namespace std::chrono_literals;

class Analytics : public ServicesTest {
protected:
    es::AnalyticsService& An() { return Services().Analytics(); }
    es::RemoteConfigService& Remote() { return Services().RemoteConfig(); }
};

// The check answers after its delay of frame time, on the worker thread; a continuation attached
// to it runs there too, and one attached on the main thread runs at a frame boundary.
TEST_F(Analytics, TheDependencyCheckAnswersOnTheWorkerThread) {
    Use(R"({"analytics": {"dependencyDelay": 0.5}})");
    std::atomic<bool> ran{false};
    std::atomic<int> status{-1};
    std::thread::id where;
    double asked = Now();
    auto check = An().CheckAndFixDependenciesAsync();
    check.ContinueWith([&](const es::Task<es::DependencyStatus>& t) {
        where = std::this_thread::get_id();
        status = static_cast<int>(t.Result());
        ran = true;
    });
    bool mainRan = false;
    double mainAt = -1;
    check.ContinueWithOnMainThread([&](const es::Task<es::DependencyStatus>&) {
        EXPECT_EQ(std::this_thread::get_id(), main_);
        mainRan = true;
        mainAt = Now();
    });
    StepSeconds(0.45);
    EXPECT_FALSE(check.IsCompleted());
    EXPECT_FALSE(ran);
    ASSERT_TRUE(StepUntilSettled([&] { return mainRan; }));
    EXPECT_GE(mainAt - asked, 0.5);
    Services().GetExecutors()->worker.Post([] {});  // the worker is busy no longer than this
    for (int i = 0; i < 1000 && !ran; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(ran);
    EXPECT_NE(where, main_);
    EXPECT_EQ(status, static_cast<int>(es::DependencyStatus::Available));
    EXPECT_TRUE(check.IsCompletedSuccessfully());
}

// On a fixed time step (headless runs) frames run as fast as the machine allows; the worker's
// answer still meets them at the frame its delay says, however long the worker takes.
TEST_F(Analytics, OnAFixedStepTheWorkersAnswerArrivesAtTheSameFrameEveryTime) {
    Use(R"({"analytics": {"dependencyDelay": 0.1}})");
    std::atomic<bool> ran{false};
    auto check = An().CheckAndFixDependenciesAsync();
    check.ContinueWith([&](const es::Task<es::DependencyStatus>&) {
        std::this_thread::sleep_for(50ms);  // a slow worker
        ran = true;
    });
    bool mainRan = false;
    check.ContinueWithOnMainThread([&](const es::Task<es::DependencyStatus>&) { mainRan = true; });
    int frames = 0;
    while (!check.IsCompleted() && frames < 60) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 7);  // the first frame boundary past 0.1 s of 1/60 s frames
    EXPECT_TRUE(ran);      // no sleeping or draining here: that frame waited for the worker
    Step();
    EXPECT_TRUE(mainRan);
}

// The status is the settings'; a continuation attached after the answer still runs on the worker.
TEST_F(Analytics, TheCheckGivesTheConfiguredStatus) {
    Use(R"({"analytics": {"dependencyStatus": "unavailable-missing", "dependencyDelay": 0}})");
    auto check = An().CheckAndFixDependenciesAsync();
    ASSERT_TRUE(StepUntilSettled([&] { return check.IsCompleted(); }));
    EXPECT_EQ(check.Result(), es::DependencyStatus::UnavailableMissing);
    EXPECT_STREQ(es::DependencyStatusName(check.Result()), "UnavailableMissing");
    std::atomic<bool> offMain{false}, done{false};
    auto next = check.ContinueWith([&](const es::Task<es::DependencyStatus>&) {
        offMain = std::this_thread::get_id() != main_;
        done = true;
        return 42;
    });
    for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(done);
    EXPECT_TRUE(offMain);
    for (int i = 0; i < 1000 && !next.IsCompleted(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(next.Result(), 42);
}

// The flow the game runs: the check's continuation on the worker makes the default app, sets a
// flag and starts the fetch, whose continuation comes back to the main thread.
TEST_F(Analytics, AFetchStartedFromTheWorkerAnswersOnTheMainThread) {
    Use(R"({"remoteConfig": {"fetchLatency": 0.5, "values": {"interstitial_capping": 30, "flag": "yes"}}})");
    std::atomic<bool> ready{false};
    bool applied = false;
    engine::DateTime pinned{1700000000000000, 3600};
    H().GetEngine().GetDevice().PinLocalNow(pinned);
    An().CheckAndFixDependenciesAsync().ContinueWith([&](const es::Task<es::DependencyStatus>& t) {
        if (t.Result() != es::DependencyStatus::Available) return;
        An().DefaultInstance();
        ready = true;
        Remote().FetchAsync(0s).ContinueWithOnMainThread([&](const es::Task<>& fetch) {
            EXPECT_EQ(std::this_thread::get_id(), main_);
            EXPECT_TRUE(fetch.IsCompleted());
            es::ConfigInfo info = Remote().Info();
            ASSERT_EQ(info.lastFetchStatus, es::LastFetchStatus::Success);
            EXPECT_EQ(info.fetchTime, pinned);
            Remote().ActivateAsync().ContinueWithOnMainThread([&](const es::Task<bool>& activated) {
                EXPECT_EQ(std::this_thread::get_id(), main_);
                EXPECT_TRUE(activated.Result());
                applied = true;
            });
        });
    });
    EXPECT_EQ(Remote().GetValue("interstitial_capping").LongValue(), 0);
    ASSERT_TRUE(StepUntilSettled([&] { return applied; }));
    EXPECT_TRUE(ready);
    EXPECT_EQ(Remote().GetValue("interstitial_capping").LongValue(), 30);
    EXPECT_EQ(Remote().GetValue("interstitial_capping").Source(), es::ValueSource::RemoteValue);
    EXPECT_TRUE(Remote().GetValue("flag").BooleanValue());
    EXPECT_EQ(Remote().GetValue("missing").LongValue(), 0);
    EXPECT_FALSE(Remote().GetValue("missing").BooleanValue());
    EXPECT_EQ(Remote().GetValue("missing").Source(), es::ValueSource::StaticValue);
    // A second activation has nothing new.
    auto again = Remote().ActivateAsync();
    Step();
    EXPECT_TRUE(again.IsCompletedSuccessfully());
    EXPECT_FALSE(again.Result());
}

TEST_F(Analytics, AFailedFetchLeavesTheValuesAndSaysSo) {
    Use(R"({"remoteConfig": {"fetchFailure": ["fail", "ok"], "fetchLatency": 1, "values": {"n": 5}}})");
    EXPECT_EQ(Remote().Info().lastFetchStatus, es::LastFetchStatus::Pending);
    auto first = Remote().FetchAsync(0s);
    Step();
    EXPECT_EQ(Remote().Info().lastFetchStatus, es::LastFetchStatus::Pending);
    auto joined = Remote().FetchAsync(0s);  // answered with the fetch that runs
    ASSERT_TRUE(StepUntil([&] { return first.IsCompleted(); }));
    EXPECT_TRUE(first.IsFaulted());
    EXPECT_FALSE(first.ErrorMessage().empty());
    EXPECT_TRUE(joined.IsFaulted());
    EXPECT_EQ(Remote().Info().lastFetchStatus, es::LastFetchStatus::Failure);
    EXPECT_EQ(Remote().Info().fetchTime.unixMicros, 0);
    auto activate = Remote().ActivateAsync();
    Step();
    EXPECT_FALSE(activate.Result());
    EXPECT_EQ(Remote().GetValue("n").LongValue(), 0);

    auto second = Remote().FetchAsync(0s);
    ASSERT_TRUE(StepUntil([&] { return second.IsCompleted(); }));
    EXPECT_TRUE(second.IsCompletedSuccessfully());
    // Within the cache expiration, a fetch is answered from what was fetched, at once.
    auto cached = Remote().FetchAsync(1h);
    Step();
    EXPECT_TRUE(cached.IsCompletedSuccessfully());
}

TEST_F(Analytics, RemoteValuesReadAsNumbersAndFlags) {
    struct Case {
        const char* text;
        int64_t number;
        bool flag;
    };
    for (const Case& c : std::initializer_list<Case>{{"30", 30, false},
                                                     {"-7", -7, false},
                                                     {"12.9", 12, false},
                                                     {"9000000000", 9000000000, false},
                                                     {"true", 0, true},
                                                     {"TRUE", 0, true},
                                                     {"1", 1, true},
                                                     {"on", 0, true},
                                                     {"no", 0, false},
                                                     {"", 0, false},
                                                     {"12abc", 0, false}}) {
        es::ConfigValue v(c.text, es::ValueSource::RemoteValue);
        EXPECT_EQ(v.LongValue(), c.number) << c.text;
        EXPECT_EQ(v.BooleanValue(), c.flag) << c.text;
    }
}

// Events go to the database in the order they were logged, with their parameters in order;
// before the default app exists, and with names out of form, they are dropped with a warning.
TEST_F(Analytics, EventsAreStoredInOrderWithTheirParameters) {
    An().LogEvent("too_early", "chapter", "1");
    EXPECT_TRUE(H().Log().ContainsSubstring("too_early"));
    An().DefaultInstance();
    EXPECT_EQ(An().DefaultInstance().Name(), "[DEFAULT]");
    An().LogEvent("level_start", {{"chapter", "1"}, {"level", "2"}});
    An().LogEvent("ad_impression", {{"ad_platform", "p"}, {"value", 0.0015}, {"currency", "USD"}});
    An().LogEvent("checkpoint_0_0");
    An().LogEvent("2bad");
    An().LogEvent("a-b", "x", 1.0);
    An().LogEvent(std::string(41, 'a'));
    An().LogEvent("level_fail", {{"chapter", "1"}, {"bad name", "x"}});
    An().SetUserProperty("favourite_chapter", "2");
    Step();
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].service, "analytics");
    EXPECT_EQ(rows[0].name, "level_start");
    EXPECT_EQ(rows[0].parameters, R"({"chapter":"1","level":"2"})");
    EXPECT_EQ(rows[1].parameters, R"({"ad_platform":"p","value":0.0015,"currency":"USD"})");
    EXPECT_EQ(rows[2].name, "checkpoint_0_0");
    EXPECT_EQ(rows[2].parameters, "{}");
    EXPECT_EQ(rows[3].parameters, R"({"chapter":"1"})");
    EXPECT_EQ(rows[4].service, "user-property");
    EXPECT_EQ(rows[4].name, "favourite_chapter");
    EXPECT_EQ(rows[4].parameters, R"({"value":"2"})");
    EXPECT_EQ(H().Log().Count(engine::LogLevel::Warning), 5);
}

// Events may come from the worker thread as well.
TEST_F(Analytics, EventsMayBeLoggedFromTheWorker) {
    std::atomic<bool> done{false};
    Services().GetExecutors()->worker.Post([&] {
        An().DefaultInstance();
        for (int i = 0; i < 50; ++i) An().LogEvent("from_worker", "i", static_cast<double>(i));
        done = true;
    });
    for (int i = 0; i < 50; ++i) An().LogEvent("from_main", "i", static_cast<double>(i));
    for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(done);
    Step();
    auto rows = Stored();
    size_t worker = 0;
    for (const auto& r : rows) worker += r.name == "from_worker";
    EXPECT_EQ(worker, 50u);
}

TEST(Tasks, AContinuationThatThrowsFailsItsTaskAndIsLogged) {
    engine::LogCapture log;
    auto executors = std::make_shared<es::Executors>();
    es::TaskSource<int> source(executors);
    auto next = source.GetTask().ContinueWithOnMainThread([](const es::Task<int>& t) -> int {
        if (t.Result() == 1) throw std::runtime_error("broken continuation");
        return 0;
    });
    source.SetResult(1);
    source.SetResult(2);  // a task completes once
    EXPECT_EQ(source.GetTask().Result(), 1);
    EXPECT_FALSE(next.IsCompleted());
    executors->mainThread.RunPosted();
    EXPECT_TRUE(next.IsFaulted());
    EXPECT_TRUE(log.ContainsSubstring("broken continuation"));
    // A task whose services are gone runs no continuation.
    es::TaskSource<> orphan(executors);
    executors.reset();
    bool ran = false;
    orphan.GetTask().ContinueWithOnMainThread([&](const es::Task<>&) { ran = true; });
    orphan.SetResult();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(es::Task<int>().IsCompleted());
}

// A task that never completes (the run quits before its service answers) lets go of its
// continuations, and of what they hold, once nobody holds the task any more.
TEST(Tasks, APendingTaskDroppedByEveryoneFreesItsContinuations) {
    auto executors = std::make_shared<es::Executors>();
    auto held = std::make_shared<int>(0);
    {
        es::TaskSource<int> source(executors);
        source.GetTask()
            .ContinueWith([held](const es::Task<int>&) { return 1; })
            .ContinueWithOnMainThread([held](const es::Task<int>&) {});
        EXPECT_GT(held.use_count(), 1);
    }
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace services_test
