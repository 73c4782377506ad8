#pragma once
// A test engine with its services: settings from JSON text, frame stepping, and a list of the
// notifications heard, each checked to arrive on the main thread.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/services.h"
#include "engine/testing/testing.h"

namespace services_test {

namespace es = engine::services;

class ServicesTest : public ::testing::Test {
protected:
    explicit ServicesTest(engine::testing::HarnessOptions options = {}) : harness_(std::move(options)) {}

    es::ServicesSystem& Services() { return *es::ServicesSystem::Current(); }
    es::MediationService& Ads() { return Services().Mediation(); }
    engine::testing::Harness& H() { return harness_; }
    double Now() { return harness_.GetEngine().GetClock().UnscaledNow(); }

    // Settings from JSON text over the defaults; the text must be sound.
    void Use(const std::string& json) {
        engine::ReadContext ctx("test settings");
        es::ServiceSettings s = es::ReadServiceSettingsJson(nlohmann::json::parse(json), ctx);
        for (const auto& p : ctx.Problems()) ADD_FAILURE() << p.ToString();
        Services().UseSettings(std::move(s));
    }

    void Step(int frames = 1) { harness_.Step(frames); }
    void StepSeconds(double seconds) { harness_.StepSeconds(seconds); }
    // Runs frames until `done` holds; false when it did not within `seconds` of frame time.
    bool StepUntil(const std::function<bool()>& done, double seconds = 60) {
        double end = Now() + seconds;
        while (!done()) {
            if (Now() > end) return false;
            Step();
        }
        return true;
    }

    // Waits (in real time) until the worker thread has run everything posted to it so far.
    void DrainWorker() {
        auto done = std::make_shared<std::promise<void>>();
        auto finished = done->get_future();
        if (Services().GetExecutors()->worker.Post([done] { done->set_value(); })) {
            ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        }
    }
    // StepUntil, letting the worker catch up before each frame: frames of a test run much faster
    // than the real time a worker needs.
    bool StepUntilSettled(const std::function<bool()>& done, double seconds = 60) {
        return StepUntil([&] {
            DrainWorker();
            return done();
        }, seconds);
    }

    // A notification heard, on the main thread only.
    void Note(std::string what) {
        EXPECT_EQ(std::this_thread::get_id(), main_) << what << " arrived off the main thread";
        notes_.push_back(std::move(what));
    }
    bool Heard(const std::string& what) const {
        for (const auto& n : notes_)
            if (n == what) return true;
        return false;
    }

    // The rows of the events database this run wrote (optionally of one service), once written.
    std::vector<es::StoredEvent> Stored(const std::string& service = "") {
        Services().Events().Flush();
        es::EventQuery q;
        q.service = service;
        auto r = es::QueryEvents(Services().Events().File(), q);
        if (r.status == es::EventQueryResult::Status::Missing) return {};  // nothing was recorded
        EXPECT_EQ(r.status, es::EventQueryResult::Status::Ok) << r.message;
        return r.rows;
    }

    // Starts the mediation with the build's key and waits for it.
    void StartMediation() {
        subs_.push_back(Ads().SdkInitialized().Subscribe([this](const es::SdkConfiguration&) { Note("initialized"); }));
        Ads().SetSdkKey(es::BuildSettings::Get().mediationSdkKey);
        Ads().InitializeSdk();
        ASSERT_TRUE(StepUntil([this] { return Ads().IsInitialized(); }));
        notes_.clear();
    }

    // Every notification of a full-screen format, as "<prefix>loaded", "<prefix>loadFailed 204", ...
    void Watch(es::FullScreenAdEvents& e, const std::string& prefix) {
        using es::AdInfo;
        using es::ErrorInfo;
        auto plain = [this, prefix](const char* what) {
            return [this, prefix, what](const std::string&, const AdInfo&) { Note(prefix + what); };
        };
        subs_.push_back(e.loaded.Subscribe(plain("loaded")));
        subs_.push_back(e.loadFailed.Subscribe([this, prefix](const std::string&, const ErrorInfo& err) {
            Note(prefix + "loadFailed " + std::to_string(static_cast<int>(err.code)));
        }));
        subs_.push_back(e.displayed.Subscribe(plain("displayed")));
        subs_.push_back(e.displayFailed.Subscribe([this, prefix](const std::string&, const ErrorInfo& err, const AdInfo&) {
            Note(prefix + "displayFailed " + std::to_string(static_cast<int>(err.code)));
        }));
        subs_.push_back(e.clicked.Subscribe(plain("clicked")));
        subs_.push_back(e.hidden.Subscribe(plain("hidden")));
        subs_.push_back(e.revenuePaid.Subscribe(plain("revenuePaid")));
    }
    void Watch(es::RewardedAdEvents& e, const std::string& prefix) {
        Watch(static_cast<es::FullScreenAdEvents&>(e), prefix);
        subs_.push_back(e.receivedReward.Subscribe(
            [this, prefix](const std::string&, const es::Reward&, const es::AdInfo&) { Note(prefix + "receivedReward"); }));
    }
    void Watch(es::AdViewEvents& e, const std::string& prefix) {
        auto plain = [this, prefix](const char* what) {
            return [this, prefix, what](const std::string&, const es::AdInfo&) { Note(prefix + what); };
        };
        subs_.push_back(e.loaded.Subscribe(plain("loaded")));
        subs_.push_back(e.loadFailed.Subscribe([this, prefix](const std::string&, const es::ErrorInfo& err) {
            Note(prefix + "loadFailed " + std::to_string(static_cast<int>(err.code)));
        }));
        subs_.push_back(e.clicked.Subscribe(plain("clicked")));
        subs_.push_back(e.revenuePaid.Subscribe(plain("revenuePaid")));
        subs_.push_back(e.expanded.Subscribe(plain("expanded")));
        subs_.push_back(e.collapsed.Subscribe(plain("collapsed")));
    }

    std::thread::id main_ = std::this_thread::get_id();
    std::vector<std::string> notes_;
    std::vector<engine::Subscription> subs_;

private:
    engine::testing::Harness harness_;
};

}  // namespace services_test
