/*
 * Holds game events back until analytics is ready and turns a finished remote fetch into a
 * configuration value. Initialize starts two routines: one waits to drain the queued events, the
 * other waits for the dependency check and attaches the worker-thread continuation. That
 * continuation reports back through the shared block, whose `checked` flag tells the main-thread
 * routine that the outcome can be read. Fetch, FetchComplete, activation and ApplyRemoteConfigData
 * then follow in that order, with a routine waiting out each task. The event methods all end in
 * one of the two LogEvent overloads, which treat an unready service differently.
 */
#include "game/core/analytics/firebase_manager.h"

#include <chrono>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/device/device.h"
#include "engine/runtime/engine.h"
#include "game/core/analytics/service_access.h"
#include "game/core/config_manager.h"

namespace game {

namespace es = engine::services;

namespace {

constexpr const char* kCappingKey = "interstitial_capping";
constexpr const char* kFetchLine = "Fetch remote config data";

std::string Number(int32_t n) {
    return std::to_string(n);
}

}  // namespace

// A development build settles the answer alone; otherwise the running engine's device is asked.
// With no current engine the result is false.
bool FirebaseManager::IsAnalyticsSilenced() {
    if (engine::Device::IsDevBuild()) return true;
    engine::Engine* e = engine::Engine::TryCurrent();
    return e && e->GetDevice().IsDevRun();
}

void FirebaseManager::Initialize() {
    engine::log::Info("Initialize firebase");
    StartRoutine(LogCachedEventsRoutine());
    es::PlatformServices* services = ServicesFor("FirebaseManager");
    if (!services) return;
    dependencyCheck = services->analytics.CheckAndFixDependenciesAsync();
    // The two services are passed in as pointers because the continuation attached later must not
    // reach them through the manager.
    StartRoutine(DependencyCheckRoutine(&services->analytics, &services->remoteConfig));
}

// A continuation attached to a task that never completes (the app quits first) is kept alive by
// the task it waits on, past the services' end; so the manager attaches the dependency check's
// continuation once the check has completed (it still runs on the worker thread), and runs the
// main-thread steps of the fetch from this routine. The worker writes nothing to the log, whose
// readers are on the main thread: its lines are written here, a frame later.
engine::Routine FirebaseManager::DependencyCheckRoutine(es::AnalyticsSdk* analytics,
                                                        es::RemoteConfigSdk* remote) {
    co_await engine::WaitUntil([this] { return dependencyCheck.IsCompleted(); });
    // Runs on the worker thread: it touches the shared state and the services (which stop their
    // worker before they go), never the manager.
    dependencyCheck.ContinueWith(
        [state = shared, analytics, remote](const es::Task<es::DependencyStatus>& check) {
            // Stays empty on success; otherwise it holds the task's error message or, for a check
            // that ran but found a problem, the name of the status.
            std::string failure;
            if (!check.IsCompletedSuccessfully())
                failure = check.ErrorMessage();
            else if (es::DependencyStatus status = check.Result(); status != es::DependencyStatus::Available)
                failure = es::DependencyStatusName(status);
            if (failure.empty()) {
                analytics->DefaultInstance();
                // The release store pairs with the acquire load in IsReady, so a thread that sees
                // the flag set also sees the default instance created on the line before. After a
                // failure the flag stays false.
                state->ready.store(true, std::memory_order_release);
                StartFetch(*remote, *state);
            } else {
                std::lock_guard lock(state->mutex);
                state->failure = std::move(failure);
            }
            // Set last on both paths: once the waiting routine sees it, either the fetch task or
            // the failure text has already been stored.
            state->checked.store(true, std::memory_order_release);
        });
    co_await engine::WaitUntil([this] { return shared->checked.load(std::memory_order_acquire); });
    es::Task<> fetch;
    std::string failure;
    {
        // Both results are copied out inside this block, so the mutex is released before the
        // routine suspends again and is never held across a co_await.
        std::lock_guard lock(shared->mutex);
        fetch = shared->fetch;
        failure = shared->failure;
    }
    if (!failure.empty()) {
        engine::log::Error("Could not resolve all Firebase dependencies: " + failure);
        co_return;
    }
    engine::log::Info(kFetchLine);
    co_await FetchCompleteRoutine(fetch);
}

engine::Routine FirebaseManager::LogCachedEventsRoutine() {
    // LogCachedEvent goes back through LogEvent, which would append to this same queue while
    // analytics is not ready. Waiting for the flag, which is never cleared, is what lets the loop
    // below come to an end.
    co_await engine::WaitUntil([this] { return IsReady(); });
    while (!cachedFirebaseEvents.empty()) {
        // The event is moved out and popped before it is sent, so the queue no longer holds it
        // while LogEvent runs.
        CachedFirebaseEvent next = std::move(cachedFirebaseEvents.front());
        cachedFirebaseEvents.pop_front();
        LogCachedEvent(next);
    }
}

void FirebaseManager::LogEvent(const std::string& name, std::vector<es::Parameter> parameters) {
    // Checked ahead of the readiness test, so a silenced run queues nothing either.
    if (IsAnalyticsSilenced()) return;
    if (IsReady()) {
        if (es::PlatformServices* s = ServicesFor("FirebaseManager")) s->analytics.LogEvent(name, parameters);
    } else {
        cachedFirebaseEvents.emplace_back(name, std::move(parameters));
    }
}

// Nothing is queued here, so events such as ad_inter_load or a level checkpoint count only when
// they happen after analytics is ready.
void FirebaseManager::LogEvent(const std::string& name) {
    if (IsAnalyticsSilenced() || !IsReady()) return;
    if (es::PlatformServices* s = ServicesFor("FirebaseManager")) s->analytics.LogEvent(name);
}

void FirebaseManager::LogCachedEvent(CachedFirebaseEvent& cachedEvent) {
    LogEvent(cachedEvent.name, std::move(cachedEvent.parameters));
}

void FirebaseManager::SetUserProperty(const std::string& property, const std::string& value) {
    if (IsAnalyticsSilenced() || !IsReady()) return;
    if (es::PlatformServices* s = ServicesFor("FirebaseManager"))
        s->analytics.SetUserProperty(property, value);
}

// ---- remote configuration ---------------------------------------------------------------------

es::Task<> FirebaseManager::FetchDataAsync() {
    engine::log::Info(kFetchLine);
    es::PlatformServices* s = ServicesFor("FirebaseManager");
    // Without services no fetch is started and no completion routine runs; the caller gets a
    // default-constructed task.
    if (!s) return {};
    es::Task<> fetch = StartFetch(s->remoteConfig, *shared);
    StartRoutine(FetchCompleteRoutine(fetch));
    return fetch;
}

es::Task<> FirebaseManager::StartFetch(es::RemoteConfigSdk& remote, Shared& state) {
    // A zero cache lifetime means that previously fetched values are not accepted as fresh enough.
    // The lock is taken only afterwards, because it guards the stored task and not the request.
    es::Task<> fetch = remote.FetchAsync(std::chrono::seconds(0));
    std::lock_guard lock(state.mutex);
    state.fetch = fetch;
    return fetch;
}

// The task is taken by value so that the routine's own frame keeps it; the wait condition refers
// to that copy, which lives as long as the routine is suspended.
engine::Routine FirebaseManager::FetchCompleteRoutine(es::Task<> fetchTask) {
    co_await engine::WaitUntil([&fetchTask] { return fetchTask.IsCompleted(); });
    FetchComplete(fetchTask);
}

void FirebaseManager::FetchComplete(const es::Task<>& fetchTask) {
    if (!fetchTask.IsCompleted()) {
        engine::log::Error("Retrieval hasn't finished.");
        return;
    }
    es::PlatformServices* s = ServicesFor("FirebaseManager");
    if (!s) return;
    es::ConfigInfo info = s->remoteConfig.Info();
    // A completed task only says that the fetch is over. Whether it worked is read from the
    // service's own record, and on anything but success the values in use are left as they are.
    if (info.lastFetchStatus != es::LastFetchStatus::Success) {
        engine::log::Error(std::string("FetchComplete was unsuccessful\nLastFetchStatus: ") +
                           es::LastFetchStatusName(info.lastFetchStatus));
        return;
    }
    // Fetched values do not take effect until they are activated, so the configuration is applied
    // from the routine that waits for this task.
    activation = s->remoteConfig.ActivateAsync();
    StartRoutine(ActivationRoutine(info.fetchTime));
}

engine::Routine FirebaseManager::ActivationRoutine(engine::DateTime fetchTime) {
    co_await engine::WaitUntil([this] { return activation.IsCompleted(); });
    engine::log::Info("Remote data loaded and ready for use. Last fetch time " + fetchTime.ToString() + ".");
    ApplyRemoteConfigData();
}

// The service returns a wider integer that is narrowed to 32 bits. A result of 0 can also mean
// that the services are absent, so callers that care have to check the value's source first, as
// ApplyRemoteConfigData does.
int32_t FirebaseManager::GetInt(const std::string& key) const {
    es::PlatformServices* s = ServicesFor("FirebaseManager");
    return s ? static_cast<int32_t>(s->remoteConfig.GetValue(key).LongValue()) : 0;
}

bool FirebaseManager::GetBool(const std::string& key) const {
    es::PlatformServices* s = ServicesFor("FirebaseManager");
    return s && s->remoteConfig.GetValue(key).BooleanValue();
}

void FirebaseManager::ApplyRemoteConfigData() {
    engine::log::Info("Apply remote config data");
    // A key the service does not define reads 0, which would turn the capping off: only a value
    // the configuration holds replaces the configured interval (a present 0 still turns it off).
    es::PlatformServices* s = ServicesFor("FirebaseManager");
    if (!s || s->remoteConfig.GetValue(kCappingKey).Source() != es::ValueSource::RemoteValue) return;
    ConfigManager::Instance()->InterstitialCapping = static_cast<float>(GetInt(kCappingKey));
}

// ---- events -----------------------------------------------------------------------------------

void FirebaseManager::level_start(int32_t chapter, int32_t level) {
    // Positions are shifted by one for the reports: chapter 0, level 4 is sent as "1" and "5".
    LogEvent("level_start", {{"chapter", Number(chapter + 1)}, {"level", Number(level + 1)}});
}

void FirebaseManager::level_complete(int32_t chapter, int32_t level, int32_t timeplayed) {
    LogEvent(
        "level_complete",
        {{"chapter", Number(chapter + 1)}, {"level", Number(level + 1)}, {"timeplayed", Number(timeplayed)}});
}

void FirebaseManager::level_fail(int32_t chapter, int32_t level, int32_t failcount) {
    LogEvent(
        "level_fail",
        {{"chapter", Number(chapter + 1)}, {"level", Number(level + 1)}, {"failcount", Number(failcount)}});
}

void FirebaseManager::level_checkpoint(int32_t chapter, int32_t level) {
    // Unlike the level events above, the name keeps the zero-based position: chapter 0, level 4
    // gives "checkpoint_0_4". It has no parameters, so it is dropped rather than queued before
    // analytics is ready.
    LogEvent("checkpoint_" + Number(chapter) + "_" + Number(level));
}

void FirebaseManager::ads_reward_offer(const std::string& placement) {
    LogEvent("ads_reward_offer", {{"placement", placement}});
}
void FirebaseManager::ads_reward_click(const std::string& placement) {
    LogEvent("ads_reward_click", {{"placement", placement}});
}
void FirebaseManager::ads_reward_show(const std::string& placement) {
    LogEvent("ads_reward_show", {{"placement", placement}});
}
void FirebaseManager::ads_reward_complete(const std::string& placement) {
    LogEvent("ads_reward_complete", {{"placement", placement}});
}
void FirebaseManager::ads_reward_fail(const std::string& placement, const std::string& error) {
    LogEvent("ads_reward_fail", {{"placement", placement}, {"error", error}});
}

void FirebaseManager::ad_inter_load() {
    LogEvent("ad_inter_load");
}
void FirebaseManager::ad_inter_show() {
    LogEvent("ad_inter_show");
}
void FirebaseManager::ad_inter_click() {
    LogEvent("ad_inter_click");
}
void FirebaseManager::ad_inter_fail(const std::string& error) {
    LogEvent("ad_inter_fail", {{"error", error}});
}

void FirebaseManager::LogAdRevenuePaid(const ImpressionData& data) {
    // The impression is sent with parameters, so one paid before analytics is ready waits in the
    // queue.
    LogEvent("ad_impression", data.ToParameters());
}

static engine::TypeRegistration<FirebaseManager> registration("FirebaseManager", [](auto& t) {
    t.Describe("The game's analytics events and remote configuration (on the core object).");
    t.Op("Initialize", &FirebaseManager::Initialize);
});

}  // namespace game
